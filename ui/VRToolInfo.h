#pragma once
// One tool of a tool bar, as its JSON entry describes it.

#include "vrnkit/VRObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class VRToolInfo : public vrnkit::VRObject {
public:
    std::string title;
    std::string image_default;
    std::string image_selected;
    int order = 0;

    std::string className() const override { return "VRToolInfo"; }
    const PropertyTable& propertyTable() const override;
    // The tools of the packaged JSON file `<name>.json`, in file order; empty (with a log
    // line) when the file is missing or is not a JSON array.
    static std::vector<std::shared_ptr<VRToolInfo>> getAllToolsInfoFromJsonFile(const std::string& name);
    // The same from JSON text.
    static std::vector<std::shared_ptr<VRToolInfo>> toolsFromJson(const std::string& json);
};

} // namespace tintora
