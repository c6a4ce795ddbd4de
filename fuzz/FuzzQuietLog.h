#pragma once
// Targets log as the app does; the messages are still formatted, but not written, so the
// fuzzer's own output stays readable and fast.

#include "platform/foundation/Log.h"

namespace fuzzing {

inline void quietLog() {
    static const bool done = [] {
        platform::foundation::log::setSink([](platform::foundation::log::Level, const std::string&) {});
        return true;
    }();
    (void)done;
}

} // namespace fuzzing
