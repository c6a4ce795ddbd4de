/*
 * Records the sound category and the active flag that the app asks for, without touching any audio
 * device. Both live in one shared object behind m_mutex, and a single table translates between
 * categories and their names in both directions.
 */
#include "platform/media/AudioSession.h"

#include <array>
#include <utility>

namespace platform::media {

namespace {

// A new category needs a row here and a larger array size; without a row its name is refused and
// nameOf gives the fallback.
constexpr std::array<std::pair<AudioSession::Category, const char*>, 6> kNames{{
    {AudioSession::Category::Ambient, AudioSession::categoryAmbient},
    {AudioSession::Category::SoloAmbient, AudioSession::categorySoloAmbient},
    {AudioSession::Category::Playback, AudioSession::categoryPlayback},
    {AudioSession::Category::Record, AudioSession::categoryRecord},
    {AudioSession::Category::PlayAndRecord, AudioSession::categoryPlayAndRecord},
    {AudioSession::Category::MultiRoute, AudioSession::categoryMultiRoute},
}};

} // namespace

AudioSession& AudioSession::sharedInstance() {
    // Built on first use; C++ guarantees this happens once even when threads race.
    static AudioSession session;
    return session;
}

std::optional<MediaError> AudioSession::setCategory(Category category) {
    std::lock_guard lock(m_mutex);
    m_category = category;
    return std::nullopt;
}

std::optional<MediaError> AudioSession::setCategory(const std::string& name) {
    // No lock is taken here, because the overload called below locks m_mutex itself and locking it
    // twice would deadlock.
    for (const auto& [category, categoryName] : kNames)
        if (name == categoryName) return setCategory(category);
    return MediaError{MediaError::Code::InvalidArgument, "Unknown audio session category."};
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(m_mutex);
    return m_category;
}

std::string AudioSession::nameOf(Category category) {
    for (const auto& [c, name] : kNames)
        if (c == category) return name;
    // Reached only for a value that has no row in the table.
    return categorySoloAmbient;
}

std::string AudioSession::categoryName() const {
    return nameOf(category());
}

std::optional<MediaError> AudioSession::setActive(bool active) {
    std::lock_guard lock(m_mutex);
    m_active = active;
    return std::nullopt;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

} // namespace platform::media
