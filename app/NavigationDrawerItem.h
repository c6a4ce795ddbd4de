#pragma once
// One drawer entry: title, font, colour, icon (bottom links have none) and the action run
// with the item when it is chosen.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class NavigationDrawerItem {
public:
    platform::graphics::Font titleFont;
    platform::graphics::Color titleColor;
    platform::graphics::ImagePtr image;
    std::string title;
    std::function<void(NavigationDrawerItem&)> action;
};

using NavigationDrawerItemPtr = std::shared_ptr<NavigationDrawerItem>;

} // namespace tintora
