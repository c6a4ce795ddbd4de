#pragma once
// The executable's body: reads the command line, prepares the sandbox and settings, picks
// the window host or the headless host, launches the app made by `factory`, runs it (or
// its script) and returns the exit status (see ExitStatus).

#include "platform/host/CommandLine.h"
#include "platform/ui/ApplicationDelegate.h"

#include <functional>
#include <iosfwd>
#include <memory>

namespace platform::host {

class HostMain {
public:
    using DelegateFactory = std::function<std::shared_ptr<ui::ApplicationDelegate>()>;

    static int run(int argc, const char* const* argv, const DelegateFactory& factory);
    static int run(const CommandLine& commandLine, const DelegateFactory& factory, std::ostream& err);

    // Whether a window can be opened here (an X11 or Wayland display is named).
    static bool hasDisplay();

    // Seconds a headless run without a script lets the app run before it ends.
    static constexpr double kHeadlessRunTime = 3.0;
};

} // namespace platform::host
