#pragma once
// A request for one ad. The stand-in network serves local test ads, so the request only
// carries what callers may want to see again in tests.

#include <string>
#include <vector>

namespace platform::services {

struct AdRequest {
    std::vector<std::string> keywords;
    static AdRequest request() { return {}; }
};

} // namespace platform::services
