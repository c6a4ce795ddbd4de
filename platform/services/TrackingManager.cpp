#include "platform/services/TrackingManager.h"

#include "platform/foundation/Dispatch.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
struct State {
    std::mutex mutex;
    TrackingAuthorizationStatus status = TrackingAuthorizationStatus::NotDetermined;
    TrackingAuthorizationStatus answer = TrackingAuthorizationStatus::Denied;
    int prompts = 0;
};
State& state() {
    static State s;
    return s;
}
} // namespace

TrackingAuthorizationStatus TrackingManager::trackingAuthorizationStatus() {
    std::lock_guard lock(state().mutex);
    return state().status;
}

void TrackingManager::requestTrackingAuthorization(
    std::function<void(TrackingAuthorizationStatus)> completion) {
    TrackingAuthorizationStatus status;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.status == TrackingAuthorizationStatus::NotDetermined) {
            ++s.prompts;
            // "Not determined" is not an answer a user can give.
            s.status = s.answer == TrackingAuthorizationStatus::NotDetermined
                           ? TrackingAuthorizationStatus::Denied
                           : s.answer;
        }
        status = s.status;
    }
    dispatch::global().async([completion = std::move(completion), status] {
        if (completion) completion(status);
    });
}

void TrackingManager::setPromptAnswer(TrackingAuthorizationStatus answer) {
    std::lock_guard lock(state().mutex);
    state().answer = answer;
}

void TrackingManager::setStatus(TrackingAuthorizationStatus status) {
    std::lock_guard lock(state().mutex);
    state().status = status;
}

int TrackingManager::promptCount() {
    std::lock_guard lock(state().mutex);
    return state().prompts;
}

void TrackingManager::reset() {
    std::lock_guard lock(state().mutex);
    state().status = TrackingAuthorizationStatus::NotDetermined;
    state().answer = TrackingAuthorizationStatus::Denied;
    state().prompts = 0;
}

} // namespace platform::services
