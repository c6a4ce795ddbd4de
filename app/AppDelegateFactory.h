#pragma once
// The app's delegate, made once at start-up by the executable and handed to the host.

#include "platform/ui/ApplicationDelegate.h"

#include <memory>

namespace tintora {

std::shared_ptr<platform::ui::ApplicationDelegate> makeAppDelegate();

} // namespace tintora
