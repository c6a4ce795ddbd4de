#pragma once
// The item the settings screen shares: a text with a title and a thumbnail. Every activity
// gets the text, the subject is the title, and the sheet's preview shows the title, the
// thumbnail and the text as a file address.

#include "platform/graphics/Image.h"
#include "platform/services/ActivityItemProvider.h"

#include <string>

namespace tintora {

class ActivityItemSource : public platform::services::ActivityItemProvider {
public:
    ActivityItemSource(std::string title, std::string text, platform::graphics::ImagePtr thumb)
        : title(std::move(title)), text(std::move(text)), thumb(std::move(thumb)) {}
    ActivityItemSource() = delete;

    std::string placeholderItem() const override { return text; }
    std::string itemForActivityType(const std::string&) const override { return text; }
    std::string subjectForActivityType(const std::string&) const override { return title; }
    platform::services::LinkMetadata linkMetadata() const override;

    const std::string title;
    const std::string text;
    const platform::graphics::ImagePtr thumb;
};

} // namespace tintora
