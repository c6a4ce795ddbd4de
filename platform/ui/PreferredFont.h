#pragma once
// Fonts that follow the user's preferred text size: each text style has a point size per
// content-size category, the phone's own scale (subheadline: 15 points at the default
// "large", 12 at the smallest, 49 at the largest accessibility size).

#include "platform/graphics/Font.h"
#include "platform/ui/ContentSizeCategory.h"

namespace platform::ui {

enum class TextStyle { Subheadline };

class PreferredFont {
public:
    static double pointSize(TextStyle style, ContentSizeCategory category);
    static graphics::Font forTextStyle(TextStyle style, ContentSizeCategory category);
    // In the application's current category.
    static graphics::Font forTextStyle(TextStyle style);
};

} // namespace platform::ui
