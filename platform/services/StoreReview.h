#pragma once
// The store's review prompt. Requests are counted; the console hears about the first one
// only, as the platform shows the prompt at most rarely.

#include <atomic>

namespace platform::services {

class StoreReview {
public:
    static void requestReview();
    static int requestCount();
    static void reset();
};

} // namespace platform::services
