#pragma once
// Exit statuses of the executable and results of a driver script.

namespace platform::host {

enum ExitStatus : int {
    ExitOk = 0,
    ExitFailure = 1,           // anything else: no display, unreadable files, a write that failed
    ExitUsage = 2,             // arguments the executable does not understand
    ExitScriptError = 2,       // an unknown command or a bad argument in a script
    ExitExpectationFailed = 3, // a script's expectation was not met
};

} // namespace platform::host
