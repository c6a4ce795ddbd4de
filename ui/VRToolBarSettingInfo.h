#pragma once
// The design measurements of a tool bar, read from its settings JSON file, with a second
// set for pads under the same keys suffixed "_iPad".

#include "vrnkit/VRObject.h"

#include <memory>
#include <string>

namespace tintora {

class VRToolBarSettingInfo : public vrnkit::VRObject {
public:
    double toolBarWidth = 0;
    float toolBarHeight = 0;
    int toolBarRows = 0;
    int maxVisibleTools = 0;
    float freeSpace = 0;
    float minleftInset = 0;
    float mintopInset = 0;
    float spaceBetweenTools = 0;
    float toolWidth = 0;
    float toolHeight = 0;

    double toolBarWidth_iPad = 0;
    float toolBarHeight_iPad = 0;
    int toolBarRows_iPad = 0;
    int maxVisibleTools_iPad = 0;
    float freeSpace_iPad = 0;
    float minleftInset_iPad = 0;
    float mintopInset_iPad = 0;
    float spaceBetweenTools_iPad = 0;
    float toolWidth_iPad = 0;
    float toolHeight_iPad = 0;

    std::string className() const override { return "VRToolBarSettingInfo"; }
    const PropertyTable& propertyTable() const override;

    // Reads `<name>.json` from the app bundle; on a pad the "_iPad" values replace the
    // plain ones (absent ones as 0). Null, with a log line, when the file is missing or
    // is not one JSON object.
    static std::shared_ptr<VRToolBarSettingInfo> getToolBarSettingInfoFromJsonFile(const std::string& name);
    static std::shared_ptr<VRToolBarSettingInfo> settingsFromJson(const std::string& json, bool pad);
    void applyPadValues();
    // Converts the design top inset and gap to a bar of width W and height H; a zero
    // divisor (a file without those values) gives 0 instead of an infinite inset.
    void getUpdateValue(double W, double H);
};

} // namespace tintora
