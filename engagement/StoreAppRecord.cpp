#include "engagement/StoreAppRecord.h"

#include <sstream>
#include <vector>

namespace tintora {

using platform::foundation::Value;

namespace {

std::vector<long> versionNumbers(const std::string& text) {
    std::vector<long> numbers;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '.');) {
        try {
            numbers.push_back(part.empty() ? 0 : std::stol(part));
        } catch (...) {
            numbers.push_back(0);
        }
    }
    return numbers;
}

} // namespace

int StoreAppRecord::compareVersions(const std::string& a, const std::string& b) {
    auto x = versionNumbers(a), y = versionNumbers(b);
    const std::size_t n = std::max(x.size(), y.size());
    x.resize(n, 0);
    y.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

bool StoreAppRecord::isCompatibleResult(const Value& result) {
    const std::string minimum = result["minimumOsVersion"].toString();
    if (!minimum.empty() && compareVersions(minimum, kSupportedOsVersion) > 0) return false;
    if (const auto* shots = result["screenshotUrls"].asArray(); shots && !shots->empty()) return true;
    if (const auto* features = result["features"].asArray())
        for (const Value& f : *features)
            if (f.toString() == "iosUniversal") return true;
    return false;
}

std::optional<StoreAppRecord> StoreAppRecord::fromLookupResult(const Value& result) {
    if (result["kind"].toString() != "software") return std::nullopt;
    const Value& id = result["trackId"];
    StoreAppRecord r;
    if (id.isInteger())
        r.appId = static_cast<long>(id.toInt());
    else
        try {
            r.appId = std::stol(id.toString());
        } catch (...) {
            return std::nullopt;
        }
    if (r.appId <= 0) return std::nullopt;
    r.name = result["trackName"].toString();
    r.bundleId = result["bundleId"].toString();
    r.averageUserRating = result["averageUserRating"].toDouble();
    r.userRatingCount = static_cast<long>(result["userRatingCount"].toInt());
    r.iconURL = result["artworkUrl100"].toString();
    if (r.iconURL.empty()) r.iconURL = result["artworkUrl512"].toString();
    r.isCompatible = isCompatibleResult(result);
    return r;
}

} // namespace tintora
