/*
 * Keeps one process-wide authorisation status and a configured prompt answer under a mutex. A
 * request made while the status is undetermined counts a prompt and turns the answer into the
 * status; other requests report what is stored. setStatus() can settle the status without a
 * prompt, or make the next request prompt again by storing NotDetermined.
 */
#include "platform/services/TrackingManager.h"

#include "platform/foundation/Dispatch.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
struct TrackingManagerState {
    std::mutex mutex;
    TrackingAuthorizationStatus status = TrackingAuthorizationStatus::NotDetermined;
    TrackingAuthorizationStatus answer = TrackingAuthorizationStatus::Denied;
    int prompts = 0;
};
TrackingManagerState& trackingManagerState() {
    static TrackingManagerState s;
    return s;
}
} // namespace

TrackingAuthorizationStatus TrackingManager::trackingAuthorizationStatus() {
    std::lock_guard lock(trackingManagerState().mutex);
    return trackingManagerState().status;
}

void TrackingManager::requestTrackingAuthorization(
    std::function<void(TrackingAuthorizationStatus)> completion) {
    TrackingAuthorizationStatus status;
    {
        auto& s = trackingManagerState();
        std::lock_guard lock(s.mutex);
        // Test and change share one lock, so two simultaneous requests count one prompt and get
        // the same status. With the defaults the first request gives Denied; setting the answer to
        // Authorized afterwards does not alter that.
        if (s.status == TrackingAuthorizationStatus::NotDetermined) {
            ++s.prompts;
            // "Not determined" is not an answer a user can give.
            s.status = s.answer == TrackingAuthorizationStatus::NotDetermined
                           ? TrackingAuthorizationStatus::Denied
                           : s.answer;
        }
        status = s.status;
    }
    // The completion is tested inside the job, so a request without one still settles the status
    // above.
    dispatch::global().async([completion = std::move(completion), status] {
        if (completion) completion(status);
    });
}

void TrackingManager::setPromptAnswer(TrackingAuthorizationStatus answer) {
    std::lock_guard lock(trackingManagerState().mutex);
    trackingManagerState().answer = answer;
}

void TrackingManager::setStatus(TrackingAuthorizationStatus status) {
    std::lock_guard lock(trackingManagerState().mutex);
    trackingManagerState().status = status;
}

int TrackingManager::promptCount() {
    std::lock_guard lock(trackingManagerState().mutex);
    return trackingManagerState().prompts;
}

void TrackingManager::reset() {
    std::lock_guard lock(trackingManagerState().mutex);
    trackingManagerState().status = TrackingAuthorizationStatus::NotDetermined;
    trackingManagerState().answer = TrackingAuthorizationStatus::Denied;
    trackingManagerState().prompts = 0;
}

} // namespace platform::services
