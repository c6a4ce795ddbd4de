#pragma once
// One quick tool: its thumbnail, its type and its name. Built only with all three.

#include "app/QuickToolsType.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class QuickToolsModel {
public:
    QuickToolsModel(platform::graphics::ImagePtr thumb, QuickToolsType toolType, std::string toolName)
        : thumb(std::move(thumb)), toolType(toolType), toolName(std::move(toolName)) {}
    static std::shared_ptr<QuickToolsModel> create(platform::graphics::ImagePtr thumb,
                                                   QuickToolsType toolType, std::string toolName) {
        return std::make_shared<QuickToolsModel>(std::move(thumb), toolType, std::move(toolName));
    }

    const platform::graphics::ImagePtr thumb;
    const QuickToolsType toolType;
    const std::string toolName;
};

using QuickToolsModelPtr = std::shared_ptr<QuickToolsModel>;

} // namespace tintora
