/*
 * Loads a tool bar's design measurements and fits two of them to a real bar. The path runs from
 * bundle file to text to bound fields, then on a pad the second set overwrites the first, and last
 * the owner calls getUpdateValue with its size. That order matters, since the scaling works only
 * on the plain fields and would be lost if the pad values were copied afterwards.
 */
#include "ui/VRToolBarSettingInfo.h"

#include "device/File.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

using namespace platform::foundation;
using S = VRToolBarSettingInfo;

// Pairs each JSON key with a member pointer. The table holds no object's data, so one copy, built
// on the first call, serves all instances.
const VRToolBarSettingInfo::PropertyTable& VRToolBarSettingInfo::propertyTable() const {
    static const PropertyTable t = {
        bind("toolBarWidth", &S::toolBarWidth),
        bind("toolBarHeight", &S::toolBarHeight),
        bind("toolBarRows", &S::toolBarRows),
        bind("maxVisibleTools", &S::maxVisibleTools),
        bind("freeSpace", &S::freeSpace),
        bind("minleftInset", &S::minleftInset),
        bind("mintopInset", &S::mintopInset),
        bind("spaceBetweenTools", &S::spaceBetweenTools),
        bind("toolWidth", &S::toolWidth),
        bind("toolHeight", &S::toolHeight),
        bind("toolBarWidth_iPad", &S::toolBarWidth_iPad),
        bind("toolBarHeight_iPad", &S::toolBarHeight_iPad),
        bind("toolBarRows_iPad", &S::toolBarRows_iPad),
        bind("maxVisibleTools_iPad", &S::maxVisibleTools_iPad),
        bind("freeSpace_iPad", &S::freeSpace_iPad),
        bind("minleftInset_iPad", &S::minleftInset_iPad),
        bind("mintopInset_iPad", &S::mintopInset_iPad),
        bind("spaceBetweenTools_iPad", &S::spaceBetweenTools_iPad),
        bind("toolWidth_iPad", &S::toolWidth_iPad),
        bind("toolHeight_iPad", &S::toolHeight_iPad),
    };
    return t;
}

// Copies all ten values without checking them, so a pad set given only in part does not fall back
// to the plain values.
void VRToolBarSettingInfo::applyPadValues() {
    toolBarWidth = toolBarWidth_iPad;
    toolBarHeight = toolBarHeight_iPad;
    toolBarRows = toolBarRows_iPad;
    maxVisibleTools = maxVisibleTools_iPad;
    freeSpace = freeSpace_iPad;
    minleftInset = minleftInset_iPad;
    mintopInset = mintopInset_iPad;
    spaceBetweenTools = spaceBetweenTools_iPad;
    toolWidth = toolWidth_iPad;
    toolHeight = toolHeight_iPad;
}

std::shared_ptr<VRToolBarSettingInfo> VRToolBarSettingInfo::settingsFromJson(const std::string& json,
                                                                             bool pad) {
    auto info = VRObject::initWithJSON<VRToolBarSettingInfo>(json);
    if (!info) {
        log::error("Tool bar settings are not one JSON object");
        return nullptr;
    }
    if (pad) info->applyPadValues();
    return info;
}

std::shared_ptr<VRToolBarSettingInfo>
VRToolBarSettingInfo::getToolBarSettingInfoFromJsonFile(const std::string& name) {
    const std::string path = Bundle::main().pathForResource(name, "json");
    if (path.empty()) {
        log::error("Tool bar settings " + name + ".json are missing");
        return nullptr;
    }
    auto data = File(URL::fileURLWithPath(path)).read();
    if (!data) {
        log::error("Tool bar settings " + name + ".json cannot be read");
        return nullptr;
    }
    // The device is looked at only here; settingsFromJson takes the answer as a parameter and can
    // be run for either kind.
    const bool pad = platform::ui::DeviceProfile::current().idiom == platform::ui::UserInterfaceIdiom::Pad;
    return settingsFromJson(std::string(data->begin(), data->end()), pad);
}

// Call it once per loaded object: it overwrites its own inputs, so a second call would scale
// values already scaled.
void VRToolBarSettingInfo::getUpdateValue(double W, double H) {
    // A design inset of 5 in a 50 point bar becomes 6 when H is 60.
    mintopInset = toolBarHeight != 0 ? float(H * mintopInset / toolBarHeight) : 0.0f;
    const float used = toolWidth * float(maxVisibleTools);
    // The gap grows with the room the tools leave. Five tools of 50 in W 375 leave 125; a design
    // gap of 14 out of 70 free then becomes 25. A bar narrower than its tools gives a negative
    // gap.
    spaceBetweenTools = freeSpace != 0 ? float((W - used) * spaceBetweenTools / freeSpace) : 0.0f;
}

} // namespace tintora
