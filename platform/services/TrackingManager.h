#pragma once
// Tracking authorisation. The first request "asks the user": the answer is a host or test
// setting (default denied, the answer that keeps the most privacy); later requests answer
// with the stored status without asking again. Completions run on a background thread
// (the global queue), as the platform delivers them; callers hop to the main queue.

#include <functional>
#include <mutex>

namespace platform::services {

enum class TrackingAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class TrackingManager {
public:
    static TrackingAuthorizationStatus trackingAuthorizationStatus();
    static void requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion);

    // Host and test settings.
    static void setPromptAnswer(TrackingAuthorizationStatus answer);
    static void setStatus(TrackingAuthorizationStatus status);
    static int promptCount();
    static void reset(); // not determined, answer denied, no prompts counted
};

} // namespace platform::services
