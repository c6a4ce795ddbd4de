/*
 * Turns a packaged JSON array into the list of tools a bar shows. The file reader only finds and
 * loads the text, then hands it to toolsFromJson, which builds one object per entry through the
 * property table. Failures are logged and end in an empty list, so a caller cannot tell them from
 * a file that lists no tools.
 */
#include "ui/VRToolInfo.h"

#include "device/File.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

namespace tintora {

using namespace platform::foundation;

const VRToolInfo::PropertyTable& VRToolInfo::propertyTable() const {
    static const PropertyTable t = {
        bind("title", &VRToolInfo::title), bind("image_default", &VRToolInfo::image_default),
        bind("image_selected", &VRToolInfo::image_selected), bind("order", &VRToolInfo::order)};
    return t;
}

std::vector<std::shared_ptr<VRToolInfo>> VRToolInfo::toolsFromJson(const std::string& json) {
    std::vector<std::shared_ptr<VRToolInfo>> out;
    std::string error;
    auto parsed = Json::parse(json, &error);
    const Array* array = parsed ? parsed->asArray() : nullptr;
    // Covers both text that does not parse and valid JSON of another kind, such as a single
    // object.
    if (!array) {
        log::error("Tool list is not a JSON array: " + error);
        return out;
    }
    for (auto& element : *array) {
        auto dict = element.asDictionary();
        // One bad entry costs only itself. Later tools move up, so [{}, 5, {}] gives two tools at
        // positions 0 and 1.
        if (!dict) {
            log::warning("Tool list entry is not an object; skipped");
            continue;
        }
        out.push_back(VRObject::initWithInfo<VRToolInfo>(*dict));
    }
    log::debug("Tools read: " + std::to_string(out.size()));
    return out;
}

std::vector<std::shared_ptr<VRToolInfo>> VRToolInfo::getAllToolsInfoFromJsonFile(const std::string& name) {
    const std::string path = Bundle::main().pathForResource(name, "json");
    if (path.empty()) {
        log::error("Tool list " + name + ".json is missing");
        return {};
    }
    auto data = File(URL::fileURLWithPath(path)).read();
    if (!data) {
        log::error("Tool list " + name + ".json cannot be read");
        return {};
    }
    return toolsFromJson(std::string(data->begin(), data->end()));
}

} // namespace tintora
