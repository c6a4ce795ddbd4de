/*
 * Plays the part of a second program on an X display, finding windows, reading their properties
 * and sending them synthetic pointer events and drags. All but connected() use the display as it
 * stands, so a caller checks that one first. A drag takes two steps: drop() claims the selection
 * and posts the Xdnd messages, and serveDrop() later writes the text when the window asks for it.
 * Both work on the source window, text and served flag held in Connection, which lasts as long as
 * the client.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>

namespace hosttest {

// Kept out of the header so that no Xlib type or macro reaches the code that includes it.
struct XClient::Connection {
    Display* display = nullptr;
    Window source = 0; // the dragging program's window, owner of the drop's selection
    std::string dropData;
    bool served = false;
};

namespace {

// A template because Xlib's motion and button events have these fields under the same names but
// share no base type. The caller sets the event type, and for buttons the button and state.
template <class E> void fillPointerEvent(E& e, Display* display, Window w, int x, int y) {
    e.display = display;
    e.window = w;
    e.root = DefaultRootWindow(display);
    e.subwindow = None;
    e.time = CurrentTime;
    e.x = e.x_root = x;
    e.y = e.y_root = y;
    e.same_screen = True;
}

} // namespace

XClient::XClient(const std::string& display) : m_connection(std::make_unique<Connection>()) {
    m_connection->display = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
    if (m_connection->display) XCloseDisplay(m_connection->display);
}

bool XClient::connected() const {
    return m_connection->display != nullptr;
}

// Looks only at the root's direct children, which is where a top-level window sits as long as no
// window manager has put it inside a frame. The first match in the server's stacking order wins.
XClient::WindowId XClient::windowOfClass(const std::string& windowClass) const {
    Display* d = m_connection->display;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        // A window without WM_CLASS fails here and leaves no strings to free.
        if (!XGetClassHint(d, children[i], &hint)) continue;
        if (hint.res_class && windowClass == hint.res_class) found = children[i];
        // Xlib allocates both strings for the caller. The match keeps the window id, not the
        // string, so they can go at once.
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

std::vector<unsigned long> XClient::icon(WindowId window) const {
    Display* d = m_connection->display;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // Xlib hands 32-bit properties over as longs.
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, LONG_MAX, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // items counts values, not bytes: a 16×16 icon gives 2 + 256 = 258 of them.
        out.assign(values, values + items);
    }
    // Outside the check above, because a property of another format also comes back in a buffer
    // that has to be freed.
    if (data) XFree(data);
    return out;
}

bool XClient::resizable(WindowId window) const {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(m_connection->display, window, &hints, &supplied)) return true;
    if (!(hints.flags & PMaxSize)) return true;
    // A missing minimum counts as 0, so any positive maximum leaves room to resize.
    const int minWidth = (hints.flags & PMinSize) ? hints.min_width : 0;
    const int minHeight = (hints.flags & PMinSize) ? hints.min_height : 0;
    // One free direction is enough: minimum 300×200 with maximum 300×400 is resizable, while
    // maximum 300×200 is not.
    return hints.max_width > minWidth || hints.max_height > minHeight;
}

void XClient::resize(WindowId window, int width, int height) const {
    XResizeWindow(m_connection->display, window, unsigned(width), unsigned(height));
    // Xlib only queues requests, so the sync pushes this one out and waits until the server has
    // processed it. The window's own program may still have to handle the change.
    XSync(m_connection->display, False);
}

void XClient::click(WindowId window, unsigned button, int x, int y) const {
    Display* d = m_connection->display;
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    fillPointerEvent(motion.xmotion, d, window, x, y);
    XSendEvent(d, window, True, PointerMotionMask, &motion);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        fillPointerEvent(e.xbutton, d, window, x, y);
        e.xbutton.button = button;
        // A release reports the buttons held just before it, so the button's own bit is set:
        // button 3 shifts Button1Mask by two, which is Button3Mask. Buttons count from 1.
        if (type == ButtonRelease) e.xbutton.state = Button1Mask << (button - 1);
        XSendEvent(d, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync(d, False);
}

void XClient::drop(WindowId window, const std::string& type, const std::string& text, int x, int y) {
    Display* d = m_connection->display;
    // A selection needs a window as its owner. This one is made at the first drop, stays unmapped
    // and is reused by later drops.
    if (!m_connection->source)
        m_connection->source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    m_connection->dropData = text;
    // Cleared so that serveDrop() doesn't report an earlier drop's success for this one.
    m_connection->served = false;
    // Ownership comes before the messages, because the window's request for the data goes to
    // whoever owns the selection at that moment.
    XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), m_connection->source, CurrentTime);
    auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(d, message, False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(m_connection->source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        XSendEvent(d, window, False, NoEventMask, &e);
    };
    // Protocol version 5, the data's one type in the message itself.
    send("XdndEnter", 5L << 24, static_cast<long>(XInternAtom(d, type.c_str(), False)), 0, 0);
    // The position travels as one number, x in the upper half and y in the lower 16 bits: (10, 20)
    // becomes 10 * 65536 + 20 = 655380. A negative y would overwrite the x half.
    send("XdndPosition", 0, (long(x) << 16) | long(y), CurrentTime,
         static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
    send("XdndDrop", 0, CurrentTime, 0, 0);
    XSync(d, False);
}

bool XClient::serveDrop() {
    Display* d = m_connection->display;
    // XPending doesn't wait for events to come, so an empty queue ends the call and the caller
    // tries again later.
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        // Other events, such as the window's Xdnd replies, are taken off the queue and dropped.
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = e.xselectionrequest;
        // The property has to be written before the notification goes out, since the requestor
        // reads it on receiving that. Whatever target was asked for, the same bytes are given
        // under that type.
        XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_connection->dropData.data()),
                        static_cast<int>(m_connection->dropData.size()));
        XEvent answer{};
        answer.xselection.type = SelectionNotify;
        answer.xselection.display = d;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.property = request.property;
        answer.xselection.time = request.time;
        XSendEvent(d, request.requestor, False, NoEventMask, &answer);
        XSync(d, False);
        m_connection->served = true;
    }
    // Stays true on later calls, even with an empty queue, until the next drop() clears it.
    return m_connection->served;
}

} // namespace hosttest
