/*
 * Turns one fixed table into the quick-tool models and the list of thumbnail names. Both walk the
 * table from top to bottom, so position n means the same tool in either result.
 */
#include "app/QuickToolsList.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace {

struct Entry {
    const char* name;
    const char* image;
    QuickToolsType type;
};

// Row order is display order and differs from the enum's numbers: Photo Pop (3) stands before
// Background Blur (2). Identify a tool by its type, not its position.
const Entry entries[] = {
    {"Double Exposure", "double_exposure", QuickToolsType::doubleExposure},
    {"Split Colors", "split_color", QuickToolsType::splitColor},
    {"Photo Pop", "photo_pop", QuickToolsType::photoPop},
    {"Background Blur", "background_blur", QuickToolsType::backgroundBlur},
    {"Colorization", "colorize", QuickToolsType::colorization},
    // The text-to-image screen is reached from here: the home screen has no other way in.
    {"AI Art", "aiArtIcon", QuickToolsType::aiart},
};

} // namespace

std::vector<std::string> QuickToolsList::thumbNames() {
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.emplace_back(e.image);
    return names;
}

// Builds new models on each call, so two results share no model objects.
std::vector<QuickToolsModelPtr> QuickToolsList::getQuickTools() {
    std::vector<QuickToolsModelPtr> tools;
    for (const auto& e : entries) {
        auto thumb = ImageEffects::vrn_imageWithName(e.image, platform::foundation::Bundle::main());
        tools.push_back(QuickToolsModel::create(thumb, e.type, e.name));
    }
    return tools;
}

} // namespace tintora
