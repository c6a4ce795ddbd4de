#pragma once
// One item of a TabBar: title, image, the image shown while selected, a tag and the
// identifier its on-screen button carries. A plain record; the tab bar draws it.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform::ui {

class TabBarItem {
public:
    static std::shared_ptr<TabBarItem> create(std::string title, graphics::ImagePtr image,
                                              graphics::ImagePtr selectedImage = nullptr, long tag = 0) {
        auto item = std::make_shared<TabBarItem>();
        item->title = std::move(title);
        item->image = std::move(image);
        item->selectedImage = std::move(selectedImage);
        item->tag = tag;
        return item;
    }

    std::string title;
    graphics::ImagePtr image;
    // Shown while the item is selected; `image` when none.
    graphics::ImagePtr selectedImage;
    long tag = 0;
    std::string accessibilityIdentifier;
};

using TabBarItemPtr = std::shared_ptr<TabBarItem>;

} // namespace platform::ui
