/*
 * Converts categories to names and back by linear search through one table, so both directions
 * agree.
 */
#include "platform/ui/ContentSizeCategory.h"

#include <array>
#include <utility>

namespace platform::ui {

namespace {

// The length must match the entries: a spare slot would hold a null name, which the lookup by name
// would then compare against.
constexpr std::array<std::pair<ContentSizeCategory, const char*>, 12> kNames = {{
    {ContentSizeCategory::ExtraSmall, "extraSmall"},
    {ContentSizeCategory::Small, "small"},
    {ContentSizeCategory::Medium, "medium"},
    {ContentSizeCategory::Large, "large"},
    {ContentSizeCategory::ExtraLarge, "extraLarge"},
    {ContentSizeCategory::ExtraExtraLarge, "extraExtraLarge"},
    {ContentSizeCategory::ExtraExtraExtraLarge, "extraExtraExtraLarge"},
    {ContentSizeCategory::AccessibilityMedium, "accessibilityMedium"},
    {ContentSizeCategory::AccessibilityLarge, "accessibilityLarge"},
    {ContentSizeCategory::AccessibilityExtraLarge, "accessibilityExtraLarge"},
    {ContentSizeCategory::AccessibilityExtraExtraLarge, "accessibilityExtraExtraLarge"},
    {ContentSizeCategory::AccessibilityExtraExtraExtraLarge, "accessibilityExtraExtraExtraLarge"},
}};

} // namespace

std::string contentSizeCategoryName(ContentSizeCategory category) {
    for (const auto& [c, name] : kNames)
        if (c == category) return name;
    // Reached only for a value that has no entry in the table.
    return "large";
}

std::optional<ContentSizeCategory> contentSizeCategoryNamed(const std::string& name) {
    // The match is exact and case-sensitive, so "Large" gives nullopt.
    for (const auto& [c, n] : kNames)
        if (name == n) return c;
    return std::nullopt;
}

bool isAccessibilityCategory(ContentSizeCategory category) {
    // Relies on the enum order, with every accessibility size declared after the standard ones.
    return category >= ContentSizeCategory::AccessibilityMedium;
}

} // namespace platform::ui
