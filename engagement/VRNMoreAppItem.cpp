/*
 * Builds promoted-app entries with the inherited field loading, and turns picture names into
 * content-server links. The folder comes from the build settings and the file suffix from the
 * screen scale.
 */
#include "engagement/VRNMoreAppItem.h"

#include "platform/foundation/URL.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/Screen.h"

namespace tintora {

std::shared_ptr<VRNMoreAppItem> VRNMoreAppItem::initWithDict(const platform::foundation::Dictionary& dict) {
    auto item = std::shared_ptr<VRNMoreAppItem>(new VRNMoreAppItem());
    item->setInfoFrom(dict);
    return item;
}

std::string VRNMoreAppItem::getImageURLForName(const std::string& name) {
    return getImageURLForName(name, platform::ui::Screen::main().scale());
}

std::string VRNMoreAppItem::getImageURLForName(const std::string& name, double scale) {
    std::string file = name;
    // A scale of 2 picks "@2x", anything else above 1, such as 1.5 or 3, picks "@3x", and 1 or
    // less adds no suffix.
    if (scale == 2)
        file += "@2x";
    else if (scale > 1)
        file += "@3x";
    file += ".png";
    const std::string folder = platform::services::BuildSettings::shared().string(
        platform::services::BuildSettings::kMoreAppsImageFolderURL);
    return folder + "/" +
           platform::foundation::URL::percentEncode(file, platform::foundation::URL::Part::PathSegment);
}

} // namespace tintora
