#pragma once
// The debug line the effect containers write when they (re)build their canvas: a prefix, then
// the container's bounds and frame and its layer's bounds and frame.

#include "platform/ui/View.h"

#include <string>

namespace tintora {

void logCanvasContainerLine(const std::string& prefix, const platform::ui::View& container);

} // namespace tintora
