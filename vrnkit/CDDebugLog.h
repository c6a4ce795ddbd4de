#pragma once
// The utility framework's own debug log: off unless switched on; lines go to the debug level.

#include <string>

namespace vrnkit {

class CDDebugLog {
public:
    CDDebugLog() = delete;
    static void setDebugModeOn(bool on);
    static bool isDebugModeOn();
    // Writes `message` only while debug mode is on.
    static void log(const std::string& message);
};

} // namespace vrnkit
