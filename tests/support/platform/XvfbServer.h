#pragma once
// A private X server for window tests: Xvfb on the first free display number of a range,
// ready once its socket exists, stopped when the object goes. Test programs that may run
// at the same time use separate ranges.

#include <string>

#include <sys/types.h>

namespace platform_test {

class XvfbServer {
public:
    explicit XvfbServer(int firstDisplay = 90, int displays = 50)
        : m_firstDisplay(firstDisplay), m_displays(displays) {}
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb is not installed.
    static bool available();

    // Tries the range's display numbers until a server comes up; false when none did.
    bool start();

    // ":N" once started.
    std::string display() const { return ":" + std::to_string(m_display); }

private:
    bool launch(int n);

    int m_firstDisplay;
    int m_displays;
    pid_t m_pid = -1;
    int m_display = -1;
};

} // namespace platform_test
