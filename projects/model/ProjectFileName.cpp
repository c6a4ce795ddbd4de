/*
 * Makes and parses the file names that tie files in Documents to a project; it works on strings
 * alone and never touches the disk. Parsers answer an empty string for names that do not fit.
 */
#include "projects/model/ProjectFileName.h"

#include "platform/foundation/UUID.h"

#include <string_view>

namespace tintora::projectfiles {

bool isCanonicalGuid(const std::string& guid) {
    auto uuid = platform::foundation::UUID::fromString(guid);
    // Parsing alone would also accept other spellings; comparing with the printed form rejects a
    // lower-case guid.
    return uuid && uuid->string() == guid;
}

std::string projectFileGuid(const std::string& fileName) {
    // A canonical guid has hyphens but no underscore, so the first underscore is where the kind
    // begins.
    auto underscore = fileName.find('_');
    if (underscore == std::string::npos) return {};
    std::string guid = fileName.substr(0, underscore), kind = fileName.substr(underscore);
    if (kind != "_original.png" && kind != "_thumb.png" && kind != "_project.png" && kind != "_edited.png")
        return {};
    return isCanonicalGuid(guid) ? guid : std::string();
}

} // namespace tintora::projectfiles

namespace tintora::projectfiles {

namespace {
constexpr std::string_view kKeptSuffix = ".before";
constexpr std::string_view kUnfinishedSuffix = ".unfinished-save";
} // namespace

std::string keptCopyName(const std::string& fileName) {
    return "." + fileName + std::string(kKeptSuffix);
}

std::string keptCopyTarget(const std::string& name) {
    // ".before" has 7 characters, so 8 or fewer leave no name: "..before" gives empty, ".a.before"
    // gives "a".
    if (name.size() <= 1 + kKeptSuffix.size() || name[0] != '.' || !name.ends_with(kKeptSuffix)) return {};
    return name.substr(1, name.size() - 1 - kKeptSuffix.size());
}

std::string unfinishedSaveName(const std::string& guid) {
    return "." + guid + std::string(kUnfinishedSuffix);
}

std::string unfinishedSaveGuid(const std::string& name) {
    if (name.size() <= 1 + kUnfinishedSuffix.size() || name[0] != '.' || !name.ends_with(kUnfinishedSuffix))
        return {};
    std::string guid = name.substr(1, name.size() - 1 - kUnfinishedSuffix.size());
    return isCanonicalGuid(guid) ? guid : std::string();
}

} // namespace tintora::projectfiles
