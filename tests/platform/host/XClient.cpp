#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>

namespace hosttest {

struct XClient::Connection {
    Display* display = nullptr;
};

namespace {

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

XClient::WindowId XClient::windowOfClass(const std::string& windowClass) const {
    Display* d = m_connection->display;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(d, children[i], &hint)) continue;
        if (hint.res_class && windowClass == hint.res_class) found = children[i];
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
        out.assign(values, values + items);
    }
    if (data) XFree(data);
    return out;
}

void XClient::resize(WindowId window, int width, int height) const {
    XResizeWindow(m_connection->display, window, unsigned(width), unsigned(height));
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
        if (type == ButtonRelease) e.xbutton.state = Button1Mask << (button - 1);
        XSendEvent(d, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync(d, False);
}

} // namespace hosttest
