/*
 * Keeps the photo and camera answers in memory behind one mutex and mirrors the stored part to a
 * JSON file in the sandbox's preferences. Methods that use the stored state take the lock, then
 * call ensureLoadedLocked, which reloads when the sandbox generation has moved; those that change
 * it finish with saveLocked, which also raises the version. The two prepared prompt answers live
 * in memory only, so their accessors skip the load and a reload leaves them alone. A prompt call
 * turns an undecided status into the prepared answer and saves it, and later calls return what was
 * stored.
 */
#include "platform/photos/AccessSettings.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace platform::photos {

using namespace platform::foundation;

namespace {

// Only numbers from 0 to 4 are cast. A file holding 7 or -1 reads as NotDetermined, so the next
// request asks again instead of carrying a number outside the accepted range.
AuthorizationStatus statusFrom(const Value& v) {
    const auto n = v.toInt();
    return n >= 0 && n <= 4 ? static_cast<AuthorizationStatus>(n) : AuthorizationStatus::NotDetermined;
}

} // namespace

const char* authorizationStatusName(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return "notDetermined";
    case AuthorizationStatus::Restricted:
        return "restricted";
    case AuthorizationStatus::Denied:
        return "denied";
    case AuthorizationStatus::Authorized:
        return "authorized";
    case AuthorizationStatus::Limited:
        return "limited";
    }
    // Reached only by a value that matches none of the cases above, such as one made by a cast.
    return "notDetermined";
}

AccessSettings& AccessSettings::shared() {
    static AccessSettings settings;
    return settings;
}

// The caller must hold m_mutex; it is not recursive, so locking again here would deadlock.
void AccessSettings::ensureLoadedLocked() {
    const auto generation = Sandbox::generation();
    // m_generation starts empty, and an empty optional equals no number, so the first call always
    // loads.
    if (m_generation == generation) return;
    // Recorded before the file is read, so a missing or unreadable file is not tried again on
    // every call.
    m_generation = generation;
    ++m_version;
    // Reset before the early returns below; otherwise answers from the previous sandbox would
    // survive when the new one has no file.
    m_photo = AuthorizationStatus::NotDetermined;
    m_camera = AuthorizationStatus::NotDetermined;
    m_limited.clear();
    const auto path = Sandbox::preferences() / kFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::string error;
    auto bytes = Sandbox::readFile(path, &error);
    auto json = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    if (!json || !json->isDictionary()) {
        log::warning("photos: access settings unreadable, starting undecided: " + error);
        return;
    }
    m_photo = statusFrom((*json)["photos"]);
    m_camera = statusFrom((*json)["camera"]);
    if (const Array* a = (*json)["limited"].asArray())
        for (const auto& v : *a)
            if (v.isString()) m_limited.insert(v.toString());
}

// Writes the whole state, not one field, so the caller must hold the lock and have loaded first,
// or defaults would replace stored answers. If the write fails, the new values and the raised
// version still stand in memory.
void AccessSettings::saveLocked() {
    ++m_version;
    Dictionary d;
    d["photos"] = static_cast<int>(m_photo);
    d["camera"] = static_cast<int>(m_camera);
    Array limited;
    for (const auto& id : m_limited)
        limited.emplace_back(id);
    d["limited"] = std::move(limited);
    std::string error;
    if (!Sandbox::writeFileAtomically(Sandbox::preferences() / kFileName, Json::serialize(Value(d), 2),
                                      &error))
        log::error("photos: could not store access settings: " + error);
}

AuthorizationStatus AccessSettings::photoStatus() {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_photo;
}

void AccessSettings::setPhotoStatus(AuthorizationStatus status) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    m_photo = status;
    saveLocked();
}

AuthorizationStatus AccessSettings::photoPromptAnswer() {
    std::lock_guard lock(m_mutex);
    return m_photoAnswer;
}

void AccessSettings::setPhotoPromptAnswer(AuthorizationStatus answer) {
    std::lock_guard lock(m_mutex);
    // A prompt cannot leave the question open.
    m_photoAnswer = answer == AuthorizationStatus::NotDetermined ? AuthorizationStatus::Denied : answer;
}

// Check and store happen under one lock, so of two threads asking at once only the first sees a
// prompt.
AuthorizationStatus AccessSettings::answerPhotoPrompt(bool* prompted) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    // Must be set before m_photo is overwritten below, or it would report false for the very call
    // that prompted.
    if (prompted) *prompted = m_photo == AuthorizationStatus::NotDetermined;
    if (m_photo == AuthorizationStatus::NotDetermined) {
        m_photo = m_photoAnswer;
        saveLocked();
    }
    return m_photo;
}

std::set<std::string> AccessSettings::limitedSelection() {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_limited;
}

void AccessSettings::setLimitedSelection(const std::set<std::string>& identifiers) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    m_limited = identifiers;
    saveLocked();
}

// The set drops identifiers already chosen, yet the file is written and the version raised even
// when nothing new came in.
void AccessSettings::addToLimitedSelection(const std::vector<std::string>& identifiers) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    m_limited.insert(identifiers.begin(), identifiers.end());
    saveLocked();
}

AuthorizationStatus AccessSettings::cameraStatus() {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_camera;
}

void AccessSettings::setCameraStatus(AuthorizationStatus status) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    // The camera has no partial access, so Limited is kept as Authorized.
    m_camera = status == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : status;
    saveLocked();
}

bool AccessSettings::cameraPromptAnswer() {
    std::lock_guard lock(m_mutex);
    return m_cameraAnswer;
}

void AccessSettings::setCameraPromptAnswer(bool granted) {
    std::lock_guard lock(m_mutex);
    m_cameraAnswer = granted;
}

AuthorizationStatus AccessSettings::answerCameraPrompt(bool* prompted) {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    if (prompted) *prompted = m_camera == AuthorizationStatus::NotDetermined;
    if (m_camera == AuthorizationStatus::NotDetermined) {
        m_camera = m_cameraAnswer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        saveLocked();
    }
    return m_camera;
}

// Loads first, so a changed sandbox shows up as a new version even if no other method has been
// called since.
std::uint64_t AccessSettings::version() {
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
    return m_version;
}

} // namespace platform::photos
