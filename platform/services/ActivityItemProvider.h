#pragma once
// An item that answers the share sheet per activity: the text it shares, the subject, and
// the preview the sheet shows at its top (title, icon, address).

#include "platform/graphics/Image.h"

#include <string>

namespace platform::services {

struct LinkMetadata {
    std::string title;
    graphics::ImagePtr icon;
    std::string originalURL;
};

class ActivityItemProvider {
public:
    virtual ~ActivityItemProvider() = default;
    virtual std::string placeholderItem() const = 0;
    virtual std::string itemForActivityType(const std::string& activity) const = 0;
    virtual std::string subjectForActivityType(const std::string& activity) const = 0;
    virtual LinkMetadata linkMetadata() const = 0;
};

} // namespace platform::services
