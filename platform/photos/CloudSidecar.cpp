/*
 * Reads, names and edits the small JSON markers that stand in for files kept in the cloud. Reading
 * goes in steps, size, bytes, JSON, then "url", and the first step that fails ends it with
 * nullopt. The name helpers work on text alone and do not touch the disk.
 */
#include "platform/photos/CloudSidecar.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"

namespace platform::photos {

using namespace platform::foundation;

namespace {
constexpr std::size_t kMaxSidecarBytes = 64 * 1024;
}

std::optional<CloudSidecar> CloudSidecar::read(const std::filesystem::path& sidecarPath, std::string* error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(sidecarPath, ec);
    // The size is checked before the file is read, so an oversized marker is never loaded into
    // memory.
    if (ec || size > kMaxSidecarBytes) {
        if (error) *error = ec ? ec.message() : "the cloud marker is too large";
        return std::nullopt;
    }
    auto bytes = Sandbox::readFile(sidecarPath, error);
    if (!bytes) return std::nullopt;
    auto json = Json::parse(*bytes, error);
    if (!json) return std::nullopt;
    const Value& url = (*json)["url"];
    if (!url.isString() || url.toString().empty()) {
        if (error) *error = "the cloud marker has no \"url\"";
        return std::nullopt;
    }
    CloudSidecar s;
    s.url = url.toString();
    // Clamped to 0 … 1, so 1.7 is kept as 1.0; without a number the field stays empty, which
    // differs from 0.
    if ((*json)["failAfter"].isNumber()) s.failAfter = std::clamp((*json)["failAfter"].toDouble(), 0.0, 1.0);
    s.width = static_cast<int>(std::max<std::int64_t>(0, (*json)["width"].toInt()));
    s.height = static_cast<int>(std::max<std::int64_t>(0, (*json)["height"].toInt()));
    s.duration = std::max(0.0, (*json)["duration"].toDouble());
    if ((*json)["creationDate"].isNumber()) s.creationDate = (*json)["creationDate"].toDouble();
    return s;
}

std::filesystem::path CloudSidecar::sidecarPathFor(const std::filesystem::path& assetPath) {
    return assetPath.parent_path() / (assetPath.filename().string() + kSuffix);
}

bool CloudSidecar::isSidecarName(const std::string& fileName) {
    const std::string suffix = kSuffix;
    // Strictly longer: a file called just ".cloud.json" would leave an empty asset name.
    return fileName.size() > suffix.size() &&
           fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string CloudSidecar::assetNameFor(const std::string& sidecarFileName) {
    // Expects a name that isSidecarName accepts: "a.jpg.cloud.json" loses its last 11 characters
    // and gives "a.jpg".
    return sidecarFileName.substr(0, sidecarFileName.size() - std::string(kSuffix).size());
}

bool CloudSidecar::dropFailAfter(const std::filesystem::path& sidecarPath) {
    auto bytes = Sandbox::readFile(sidecarPath);
    if (!bytes) return false;
    auto json = Json::parse(*bytes);
    if (!json || !json->asDictionary()) return false;
    json->asDictionary()->erase("failAfter");
    return Sandbox::writeFileAtomically(sidecarPath, Json::serialize(*json, 2));
}

} // namespace platform::photos
