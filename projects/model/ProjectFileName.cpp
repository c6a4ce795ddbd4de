#include "projects/model/ProjectFileName.h"

#include "platform/foundation/UUID.h"

namespace tintora::projectfiles {

bool isCanonicalGuid(const std::string& guid) {
    auto uuid = platform::foundation::UUID::fromString(guid);
    return uuid && uuid->string() == guid;
}

std::string projectFileGuid(const std::string& fileName) {
    auto underscore = fileName.find('_');
    if (underscore == std::string::npos) return {};
    std::string guid = fileName.substr(0, underscore), kind = fileName.substr(underscore);
    if (kind != "_original.png" && kind != "_thumb.png" && kind != "_project.png" && kind != "_edited.png")
        return {};
    return isCanonicalGuid(guid) ? guid : std::string();
}

} // namespace tintora::projectfiles
