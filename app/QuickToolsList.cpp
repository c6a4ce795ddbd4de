#include "app/QuickToolsList.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

namespace tintora {

std::vector<QuickToolsModelPtr> QuickToolsList::getQuickTools() {
    struct Entry {
        const char* name;
        const char* image;
        QuickToolsType type;
    };
    static const Entry entries[] = {
        {"Double Exposure", "double_exposure", QuickToolsType::doubleExposure},
        {"Split Colors", "split_color", QuickToolsType::splitColor},
        {"Photo Pop", "photo_pop", QuickToolsType::photoPop},
        {"Background Blur", "background_blur", QuickToolsType::backgroundBlur},
        {"Colorization", "colorize", QuickToolsType::colorization},
        // The text-to-image screen is reached from here: the home screen has no other way in.
        {"AI Art", "aiArtIcon", QuickToolsType::aiart},
    };
    std::vector<QuickToolsModelPtr> tools;
    for (const auto& e : entries) {
        auto thumb = ImageEffects::vrn_imageWithName(e.image, platform::foundation::Bundle::main());
        tools.push_back(QuickToolsModel::create(thumb, e.type, e.name));
    }
    return tools;
}

} // namespace tintora
