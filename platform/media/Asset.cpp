/*
 * Turns a path or file URL into an asset whose facts come from a single probe of the file. create
 * only sorts out the string and keeps a URL error for later; ensureLoaded does the probing and
 * publishes the result, and the accessors call it before they read. m_loadMutex admits one prober
 * at a time, while m_stateMutex is held just long enough to read or write the fields, so
 * statusOfValue can answer during a probe. preparePlayback has to be called before loading starts
 * to have an effect.
 */
#include "platform/media/Asset.h"

#include "platform/foundation/Dispatch.h"
#include "platform/media/VideoDecoder.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace platform::media {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file:///a/b%20c.mp4" → "/a/b c.mp4"; "file://localhost/x" → "/x".
std::optional<std::string> pathFromFileURL(const std::string& url) {
    std::string rest = url.substr(7);
    // Dropping 9 of the 10 characters keeps the slash, so "localhost/x" becomes "/x". With another
    // host the rest does not start with a slash and is refused below.
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only a raw '?' or '#' ends the path; an escaped one, such as "%23", is decoded below and
        // stays part of the file name.
        if (rest[i] == '?' || rest[i] == '#') break;
        // An incomplete or non-hex escape, such as "%4" at the end, is copied as it stands. For
        // "%20" the value is 2 * 16 + 0 = 32, a space.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            char c = char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            // A zero byte would end the path early in C file functions and so name a different
            // file.
            if (c == '\0') return std::nullopt;
            out += c;
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

} // namespace

Asset::Asset(std::string path, std::optional<MediaError> urlError)
    : m_path(std::move(path)), m_urlError(std::move(urlError)) {}

Asset::~Asset() = default;

void Asset::preparePlayback() {
    std::lock_guard state(m_stateMutex);
    m_preparePlayback = true;
}

std::unique_ptr<Asset::PreparedPicture> Asset::takePreparedPicture() {
    // Moving out leaves m_prepared null, which is how later callers get nothing.
    std::lock_guard state(m_stateMutex);
    return std::move(m_prepared);
}

std::shared_ptr<Asset> Asset::create(const std::string& pathOrURL) {
    std::optional<MediaError> urlError;
    std::string path = pathOrURL;
    auto colon = pathOrURL.find("://");
    if (pathOrURL.rfind("file://", 0) == 0) {
        auto decoded = pathFromFileURL(pathOrURL);
        // On failure the path keeps the original string, but ensureLoaded sees the URL error and
        // does not probe it.
        if (decoded)
            path = *decoded;
        else
            urlError = MediaError{MediaError::Code::UnsupportedURL, "The file URL is malformed."};
    } else if (colon != std::string::npos && colon > 0 && pathOrURL.find('/') > colon) {
        urlError = MediaError{MediaError::Code::UnsupportedURL, "Only local files can be played."};
    }
    return std::shared_ptr<Asset>(new Asset(std::move(path), std::move(urlError)));
}

std::string Asset::url() const {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, because a negative char is undefined for isalnum and would give a negative index
    // into the hex digits. Byte 0x20 is written as "%20".
    for (unsigned char c : m_path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool Asset::isKnownKey(const std::string& key) {
    return key == keyDuration || key == keyTracks || key == keyPlayable || key == keyReadable ||
           key == keyNaturalSize || key == keyPreferredTransform;
}

void Asset::ensureLoaded() {
    // Lock order is m_loadMutex, then m_stateMutex. A second caller waits here until the running
    // probe ends, then finds m_loaded set and returns.
    std::lock_guard load(m_loadMutex);
    {
        std::lock_guard state(m_stateMutex);
        if (m_loaded) return;
        m_loading = true;
    }
    MediaInfo info;
    std::optional<MediaError> error = m_urlError;
    bool readable = false;
    bool prepare;
    {
        // Read once before the probe, so a request that arrives later does not change this load.
        std::lock_guard state(m_stateMutex);
        prepare = m_preparePlayback;
    }
    std::unique_ptr<PreparedPicture> prepared;
    if (!error) {
        MediaError e;
        std::unique_ptr<VideoDecoder> decoder;
        auto probed = VideoDecoder::probe(m_path, &e, prepare ? &decoder : nullptr);
        if (probed) {
            info = *probed;
            readable = true;
            if (decoder && decoder->hasVideo()) {
                // The probe stands on the first picture; converted here, off the main thread.
                if (auto image = decoder->currentImage(0, 0, true)) {
                    prepared = std::make_unique<PreparedPicture>();
                    // The decoder is still needed for the time, so it is moved into the result
                    // last.
                    prepared->time = decoder->seekFrame(0, 0, nullptr).value_or(0);
                    prepared->image = std::move(image);
                    prepared->decoder = std::move(decoder);
                }
            }
        } else {
            error = e;
            // The container may still open when only the pictures fail.
            readable = e.code == MediaError::Code::DecodeFailed;
        }
    }
    // All results are published under one lock, so nobody sees m_loaded with half the facts. After
    // a failure m_info keeps its defaults.
    std::lock_guard state(m_stateMutex);
    m_info = info;
    m_error = error;
    m_readable = readable;
    m_prepared = std::move(prepared);
    m_loading = false;
    m_loaded = true;
}

void Asset::loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion) {
    (void)keys; // one probe answers every key
    // Keeps the asset alive until the background probe is done, even if the caller lets go of it.
    auto self = shared_from_this();
    bool loaded;
    {
        std::lock_guard state(m_stateMutex);
        loaded = m_loaded;
        // Set before the task is queued, so statusOfValue reports Loading as soon as this call
        // returns.
        if (!loaded) m_loading = true;
    }
    if (loaded) {
        // Queued even when the facts are ready, so the completion does not run inside this call.
        if (completion) foundation::dispatch::main().async(std::move(completion));
        return;
    }
    foundation::dispatch::global(foundation::dispatch::Priority::High)
        .async([self, completion = std::move(completion)]() mutable {
            // Two calls made before loading queue two tasks; the second finds the work done here,
            // and both completions still run.
            self->ensureLoaded();
            if (completion) foundation::dispatch::main().async(std::move(completion));
        });
}

Asset::KeyValueStatus Asset::statusOfValue(const std::string& key, MediaError* error) const {
    if (!isKnownKey(key)) {
        if (error) *error = MediaError{MediaError::Code::InvalidArgument, "Unknown asset key."};
        return KeyValueStatus::Failed;
    }
    std::lock_guard state(m_stateMutex);
    if (!m_loaded) return m_loading ? KeyValueStatus::Loading : KeyValueStatus::Unknown;
    // Readability and playability are answers, not failures; the facts fail with the file.
    bool answerable = key == keyPlayable || key == keyReadable || !m_error;
    // For a file that failed to load, "duration" gives Failed with the stored error, while
    // "playable" gives Loaded and isPlayable then says false.
    if (!answerable && error && m_error) *error = *m_error;
    return answerable ? KeyValueStatus::Loaded : KeyValueStatus::Failed;
}

MediaInfo Asset::info() {
    ensureLoaded();
    std::lock_guard state(m_stateMutex);
    return m_info;
}

double Asset::duration() {
    return info().duration;
}
int Asset::videoTrackCount() {
    return info().videoTracks;
}
int Asset::audioTrackCount() {
    return info().audioTracks;
}
graphics::Size Asset::naturalSize() {
    return info().naturalSize();
}
int Asset::preferredRotation() {
    return info().rotation;
}

// The offsets bring the turned picture back to the origin, since turning alone leaves it at
// negative coordinates. For 1920 x 1080 at 90 degrees, x' = 1080 - y and y' = x, so the corner (0,
// 0) goes to (1080, 0) and (1920, 1080) to (0, 1920): a 1080 x 1920 rectangle.
graphics::AffineTransform Asset::preferredTransform() {
    MediaInfo i = info();
    double w = i.width, h = i.height;
    switch (i.rotation) {
    case 90:
        return {0, 1, -1, 0, h, 0};
    case 180:
        return {-1, 0, 0, -1, w, h};
    case 270:
        return {0, -1, 1, 0, 0, w};
    default:
        return graphics::AffineTransform::identity();
    }
}

bool Asset::isPlayable() {
    ensureLoaded();
    std::lock_guard state(m_stateMutex);
    // A file with sound only has no first frame to decode, so it passes on the missing error
    // alone.
    return !m_error && (m_info.videoTracks == 0 || m_info.firstFrameDecodes);
}

bool Asset::isReadable() {
    ensureLoaded();
    std::lock_guard state(m_stateMutex);
    return m_readable;
}

bool Asset::isComposable() {
    ensureLoaded();
    std::lock_guard state(m_stateMutex);
    // Written as a negated test so that a NaN duration is refused too; "duration <= 0" would let
    // it through.
    if (m_error || !(m_info.duration > 0)) return false;
    return m_info.videoTracks == 0 || (m_info.width > 0 && m_info.height > 0 && m_info.frameRate > 0);
}

bool Asset::isExportable() {
    // isPlayable takes the locks itself and must not be called with m_stateMutex held. The disk is
    // then checked on each call, because the file may have gone since the probe.
    if (!isPlayable()) return false;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false, without an exception.
    if (!std::filesystem::is_regular_file(m_path, ec)) return false;
    std::ifstream in(m_path, std::ios::binary);
    return in.good();
}

std::optional<MediaError> Asset::error() {
    ensureLoaded();
    std::lock_guard state(m_stateMutex);
    return m_error;
}

} // namespace platform::media
