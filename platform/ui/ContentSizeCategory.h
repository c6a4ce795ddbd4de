#pragma once
// The text size the user prefers, as the phone offers it in its settings: seven standard
// sizes and five larger accessibility sizes. The app's current choice lives on
// `Application` (default: large, the phone's default); fonts for it come from
// `PreferredFont`.

#include <optional>
#include <string>

namespace platform::ui {

enum class ContentSizeCategory {
    ExtraSmall,
    Small,
    Medium,
    Large,
    ExtraLarge,
    ExtraExtraLarge,
    ExtraExtraExtraLarge,
    AccessibilityMedium,
    AccessibilityLarge,
    AccessibilityExtraLarge,
    AccessibilityExtraExtraLarge,
    AccessibilityExtraExtraExtraLarge,
};

// "extraSmall" … "extraExtraExtraLarge", "accessibilityMedium" … "accessibilityExtraExtraExtraLarge".
std::string contentSizeCategoryName(ContentSizeCategory category);
// The category of a name above; nullopt for any other text.
std::optional<ContentSizeCategory> contentSizeCategoryNamed(const std::string& name);
bool isAccessibilityCategory(ContentSizeCategory category);

} // namespace platform::ui
