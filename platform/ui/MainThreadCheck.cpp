/*
 * Ends the process when a view-layer entry point runs off the main thread, logging its name before
 * the abort.
 */
#include "platform/ui/MainThreadCheck.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <string>

namespace platform::ui {

void checkMainThread(const char* entryPoint) {
    if (foundation::RunLoop::main().isMainThread()) return;
    foundation::log::error(std::string("ui: ") + entryPoint + " was called off the main thread");
    std::abort();
}

} // namespace platform::ui
