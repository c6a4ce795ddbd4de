/*
 * Looks up a point size by text style and content-size category and makes a system font of that
 * size, taking the application's category when none is given.
 */
#include "platform/ui/PreferredFont.h"

#include "platform/ui/Application.h"

#include <array>

namespace platform::ui {

namespace {

// Point sizes in category order, extra small to the largest accessibility size.
constexpr std::array<double, 12> kSubheadline = {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49};

} // namespace

double PreferredFont::pointSize(TextStyle style, ContentSizeCategory category) {
    switch (style) {
    case TextStyle::Subheadline:
        // The category's numeric value is the index, unchecked, so the enum must keep the table's
        // order and stay within its twelve entries.
        return kSubheadline[static_cast<std::size_t>(category)];
    }
    return kSubheadline[static_cast<std::size_t>(ContentSizeCategory::Large)];
}

graphics::Font PreferredFont::forTextStyle(TextStyle style, ContentSizeCategory category) {
    return graphics::Font::systemFont(pointSize(style, category));
}

graphics::Font PreferredFont::forTextStyle(TextStyle style) {
    return forTextStyle(style, Application::shared().preferredContentSizeCategory());
}

} // namespace platform::ui
