#pragma once
// A video or audio file, made from a path or a file URL. Its facts (duration, tracks,
// natural size, preferred transform, playability) come from probing the file once: either
// asynchronously with `loadValuesAsynchronously` (probe on a background queue, completion
// on the main queue) or on first use of an accessor, which then blocks while probing as
// the platform's synchronous properties do. An unreadable file loads with an error and
// reports zero duration, no tracks and not playable.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaInfo.h"
#include "platform/media/VideoDecoder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

class Asset : public std::enable_shared_from_this<Asset> {
public:
    // Key names for loadValuesAsynchronously / statusOfValue.
    static constexpr const char* keyDuration = "duration";
    static constexpr const char* keyTracks = "tracks";
    static constexpr const char* keyPlayable = "playable";
    static constexpr const char* keyReadable = "readable";
    static constexpr const char* keyNaturalSize = "naturalSize";
    static constexpr const char* keyPreferredTransform = "preferredTransform";

    enum class KeyValueStatus { Unknown, Loading, Loaded, Failed };

    // `pathOrURL` is a file path or a "file://" URL (percent-escapes decoded). Other URL
    // schemes make an asset that fails to load with UnsupportedURL.
    static std::shared_ptr<Asset> create(const std::string& pathOrURL);

    const std::string& path() const { return m_path; }
    // The asset as a file URL.
    std::string url() const;

    // Probes in the background if needed; `completion` runs on the main queue once every
    // key is loaded or failed. Unknown keys fail.
    void loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    KeyValueStatus statusOfValue(const std::string& key, MediaError* error = nullptr) const;

    // Synchronous accessors (probe on first use).
    double duration();
    int videoTrackCount();
    int audioTrackCount();
    int trackCount() { return videoTrackCount() + audioTrackCount(); }
    graphics::Size naturalSize(); // stored size of the first video track, zero without video
    int preferredRotation();      // clockwise degrees for display: 0, 90, 180, 270
    graphics::AffineTransform preferredTransform(); // maps the natural rect onto the displayed one
    // What the four usability answers mean for our decoder:
    //  - readable: the container opens and its streams are listed;
    //  - playable: readable without a loading error, and the first picture (if it has video)
    //    decodes, so a player shows something;
    //  - composable: a timeline can take time ranges from it: a known positive duration and,
    //    for video, a stored picture size and a frame rate, which the frame generator needs to
    //    find the picture at a given time;
    //  - exportable: the file itself can be handed on (a copy is how a video leaves the app):
    //    a regular file we can read, which is also playable.
    bool isPlayable();
    bool isReadable();
    bool isComposable();
    bool isExportable();
    std::optional<MediaError> error(); // why loading failed

    // The probed facts, loading them first.
    MediaInfo info();

    // A first picture made ready before anything plays the asset: the probe keeps its open
    // decoder and converts the first picture, so the first player to show the asset does not
    // open and decode the file again on the main thread. Asked before loading (a video read
    // ahead of the screen that plays it, such as the launch video); otherwise nothing is kept.
    struct PreparedPicture;
    void preparePlayback();
    // What `preparePlayback` made, taken by the first caller (nothing for the others, or
    // before loading has finished, or when the asset has no picture).
    std::unique_ptr<PreparedPicture> takePreparedPicture();

    ~Asset();

private:
    explicit Asset(std::string path, std::optional<MediaError> urlError);
    void ensureLoaded();
    static bool isKnownKey(const std::string& key);

    std::string m_path;
    std::optional<MediaError> m_urlError;
    mutable std::mutex m_loadMutex; // held while probing; the state below is read under m_stateMutex
    mutable std::mutex m_stateMutex;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_readable = false;
    MediaInfo m_info;
    std::optional<MediaError> m_error;
    bool m_preparePlayback = false;
    std::unique_ptr<PreparedPicture> m_prepared;
};

// An open decoder standing on the asset's first picture, and that picture upright.
struct Asset::PreparedPicture {
    std::unique_ptr<VideoDecoder> decoder;
    graphics::ImagePtr image;
    double time = 0;
};

} // namespace platform::media
