/*
 * Counts review requests in an atomic; fetch_add returns the earlier count, so only the first
 * request after start or reset() logs.
 */
#include "platform/services/StoreReview.h"

#include "platform/foundation/Log.h"

namespace platform::services {

namespace {
std::atomic<int> g_requests{0};
}

void StoreReview::requestReview() {
    if (g_requests.fetch_add(1) == 0) foundation::log::info("StoreReview: review requested");
}

int StoreReview::requestCount() {
    return g_requests;
}

void StoreReview::reset() {
    g_requests = 0;
}

} // namespace platform::services
