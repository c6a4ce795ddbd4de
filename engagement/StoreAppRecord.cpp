/*
 * Turns one entry of a store lookup answer into an app record, or rejects it. fromLookupResult
 * reads the fields and asks isCompatibleResult whether the app runs here, which in turn relies on
 * compareVersions. An incompatible app still yields a record, with its flag set to false, so
 * leaving it out is up to the caller.
 */
#include "engagement/StoreAppRecord.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace tintora {

using platform::foundation::Value;

namespace {

// The numbers of a dotted version text ("14.2.1"); a part that is no number counts 0. Read
// without streams: a lookup answer asks this for every app it lists.
std::vector<long> versionNumbers(const std::string& text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped by
        // hand.
        while (first < last && std::isspace(static_cast<unsigned char>(*first)))
            ++first;
        if (first < last && *first == '+') ++first;
        long value = 0;
        // Digits before other text count, so "2b" gives 2; a number too large for long gives 0.
        if (std::from_chars(first, last, value).ec != std::errc()) value = 0;
        numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

} // namespace

int StoreAppRecord::compareVersions(const std::string& a, const std::string& b) {
    auto x = versionNumbers(a), y = versionNumbers(b);
    const std::size_t n = std::max(x.size(), y.size());
    // Padding with zeros makes "17" equal to "17.0", while "17.0.1" stays greater than "17.0".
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
            // An identifier given as text is parsed; std::stol throws on text without a leading
            // number or out of range, and the entry is then rejected.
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
    // The larger artwork is only a fallback for a missing smaller one.
    if (r.iconURL.empty()) r.iconURL = result["artworkUrl512"].toString();
    r.isCompatible = isCompatibleResult(result);
    return r;
}

} // namespace tintora
