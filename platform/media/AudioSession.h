#pragma once
// The app's audio session: which kind of sound the app makes and whether it is active.
// This platform mixes nothing, so the session records what the app asked for and answers
// as the phone would; errors come back as values, never as exceptions.

#include "platform/media/MediaError.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform::media {

class AudioSession {
public:
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord, MultiRoute };

    static constexpr const char* categoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* categorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* categoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* categoryRecord = "AVAudioSessionCategoryRecord";
    static constexpr const char* categoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr const char* categoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

    static AudioSession& sharedInstance();

    // Nothing on success.
    std::optional<MediaError> setCategory(Category category);
    // By name; an unknown name is an InvalidArgument error and keeps the category.
    std::optional<MediaError> setCategory(const std::string& name);
    Category category() const;
    std::string categoryName() const;
    static std::string nameOf(Category category);

    std::optional<MediaError> setActive(bool active);
    bool isActive() const;
    // No other program's sound is ever reported.
    bool isOtherAudioPlaying() const { return false; }

    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

private:
    AudioSession() = default;
    mutable std::mutex m_mutex;
    Category m_category = Category::SoloAmbient; // the platform's default
    bool m_active = false;
};

} // namespace platform::media
