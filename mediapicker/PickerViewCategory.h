#pragma once
// A two-colour gradient behind a view's content, sized to the view's bounds at the call
// (it keeps that size when the view is resized later).

#include "platform/ui/View.h"

namespace mediapicker {

class PickerViewCategory {
public:
    PickerViewCategory() = delete;
    // Top to bottom when `vertically`, else left to right.
    static void vrn_setGradientColor(platform::ui::View& view, const platform::graphics::Color& first,
                                     const platform::graphics::Color& second, bool vertically);
};

} // namespace mediapicker
