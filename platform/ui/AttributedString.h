#pragma once
// Labels and buttons take the graphics layer's attributed text; its colour runs colour their
// titles.

#include "platform/graphics/AttributedString.h"

namespace platform::ui {

using AttributedString = graphics::AttributedString;

} // namespace platform::ui
