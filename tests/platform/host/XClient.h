#pragma once
// The window system as another program sees it: a connection of the test's own to a (private)
// X server, which finds a window by its class, reads its properties, resizes it as a window
// manager would and sends it pointer input as the server delivers a device's. Xlib stays in
// XClient.cpp: its macros (None, Success, Status, ...) would clash with names elsewhere.

#include <memory>
#include <string>
#include <vector>

namespace hosttest {

class XClient {
public:
    using WindowId = unsigned long;

    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;
    // The top-level window whose WM_CLASS class is `windowClass`; 0 when there is none.
    WindowId windowOfClass(const std::string& windowClass) const;
    // _NET_WM_ICON's values: width, height, then ARGB pixels (32 bits, each in a long, as Xlib
    // gives them); empty when the window has none.
    std::vector<unsigned long> icon(WindowId window) const;
    // Whether the window's size hints (WM_NORMAL_HINTS) leave a window manager free to give it
    // another size: no maximum, or one larger than the minimum.
    bool resizable(WindowId window) const;
    // Gives the window a new size, as a window manager does.
    void resize(WindowId window, int width, int height) const;
    // The pointer moved to (x, y) in the window, then `button` pressed and released there
    // (1 the left button; 4, 5 the wheel up and down; 6, 7 tilted left and right).
    void click(WindowId window, unsigned button, int x, int y) const;

    // Drags `text` of the kind `type` ("text/uri-list", "text/plain") onto the window at (x, y)
    // and drops it there, as a file manager does; serveDrop() hands the data over once the
    // window asks for it (call it while the window's events are handled).
    void drop(WindowId window, const std::string& type, const std::string& text, int x, int y);
    // Answers the window's request for the dropped data; true once it was handed over.
    bool serveDrop();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace hosttest
