#pragma once
// What the user answered to the photo-library and camera prompts, kept in the sandbox
// (Library/Preferences/PhotosAccess.json, written atomically) so a prompt is shown once:
// after the first request the answer sticks until the host or a test changes it. The
// answer the "user" gives to the next prompt is a host setting (not stored). Follows
// Sandbox::setRoot. Thread-safe.

#include "platform/photos/PhotosTypes.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::photos {

class AccessSettings {
public:
    static constexpr const char* kFileName = "PhotosAccess.json";

    static AccessSettings& shared();

    AuthorizationStatus photoStatus();
    void setPhotoStatus(AuthorizationStatus status);
    // The answer the next photo prompt gives (default Authorized).
    AuthorizationStatus photoPromptAnswer();
    void setPhotoPromptAnswer(AuthorizationStatus answer);
    // Not determined: takes the prompt answer, stores it and returns it; otherwise the
    // stored status. `prompted` tells whether a prompt was "shown".
    AuthorizationStatus answerPhotoPrompt(bool* prompted = nullptr);

    // The assets the user chose for limited access (local identifiers).
    std::set<std::string> limitedSelection();
    void setLimitedSelection(const std::set<std::string>& identifiers);
    void addToLimitedSelection(const std::vector<std::string>& identifiers);

    AuthorizationStatus cameraStatus();
    void setCameraStatus(AuthorizationStatus status);
    bool cameraPromptAnswer();
    void setCameraPromptAnswer(bool granted);
    AuthorizationStatus answerCameraPrompt(bool* prompted = nullptr);

    // Increments on every change, so caches of what is visible can tell.
    std::uint64_t version();

private:
    void ensureLoadedLocked();
    void saveLocked();

    std::mutex m_mutex;
    std::optional<std::uint64_t> m_generation;
    std::uint64_t m_version = 1;
    AuthorizationStatus m_photo = AuthorizationStatus::NotDetermined;
    AuthorizationStatus m_camera = AuthorizationStatus::NotDetermined;
    AuthorizationStatus m_photoAnswer = AuthorizationStatus::Authorized;
    bool m_cameraAnswer = false;
    std::set<std::string> m_limited;
};

} // namespace platform::photos
