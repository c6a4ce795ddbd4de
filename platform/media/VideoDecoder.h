#pragma once
// One open media file: the container, its first video track's decoder and a scaler to
// BGRA. It finds the frame shown at a time: forward requests close to the last one decode
// on sequentially, anything else seeks to the keyframe before the time first. Not
// thread-safe: each user (a player item, an image generator) owns its own decoder.
//
// Only local files are opened (no network or playlist protocols), so a crafted file
// cannot make the demuxer read anything but itself.

#include "platform/graphics/Image.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::media {

class VideoDecoder {
public:
    // Opens `path` and the decoder of its first video track (when it has one). On failure
    // returns nullptr and fills `error`.
    static std::unique_ptr<VideoDecoder> open(const std::string& path, MediaError* error);

    // Opens the file, reads what an asset reports and checks that the first picture decodes.
    // With `keep`, the decoder is handed over there (on the first picture) instead of closed.
    static std::optional<MediaInfo> probe(const std::string& path, MediaError* error,
                                          std::unique_ptr<VideoDecoder>* keep = nullptr);

    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    const MediaInfo& info() const { return m_info; }
    bool hasVideo() const { return m_codec != nullptr; }

    // Moves to the frame shown at `time` seconds (the last frame starting at or before it;
    // the first frame for earlier times, the last one for later times). With a tolerance
    // before, an earlier frame within that distance is accepted (an infinite tolerance
    // stops at the keyframe). Returns the frame's start time, or nothing on failure.
    std::optional<double> seekFrame(double time, double toleranceBefore, MediaError* error);

    // The current frame as an image. `maxWidth`/`maxHeight` (0 = no limit) bound the
    // displayed size, keeping the aspect and never enlarging; `upright` turns the picture
    // by the track's rotation. Nothing when no frame is current or conversion fails.
    graphics::ImagePtr currentImage(int maxWidth = 0, int maxHeight = 0, bool upright = true);

private:
    VideoDecoder() = default;
    struct FormatCloser {
        void operator()(AVFormatContext* f) const;
    };
    struct CodecCloser {
        void operator()(AVCodecContext* c) const;
    };
    struct FrameFreer {
        void operator()(AVFrame* f) const;
    };
    struct PacketFreer {
        void operator()(AVPacket* p) const;
    };
    struct ScalerFreer {
        void operator()(SwsContext* s) const;
    };

    bool reposition(double time, MediaError* error);
    // 1: a frame in m_next; 0: no more frames; -1: failure (error filled).
    int decodeNext(MediaError* error);
    double frameTime(const AVFrame* frame) const;

    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    std::unique_ptr<AVFrame, FrameFreer> m_current;
    std::unique_ptr<AVFrame, FrameFreer> m_next;
    std::unique_ptr<SwsContext, ScalerFreer> m_scaler;
    std::vector<std::uint8_t> m_scratch; // scaler output with padded rows
    MediaInfo m_info;
    int m_stream = -1;
    long long m_startPts = 0;
    double m_timeBase = 0;
    long long m_timeBaseNum = 0, m_timeBaseDen = 1; // frame times divide exactly: 3072/10240 is 0.3
    bool m_currentValid = false;
    bool m_nextValid = false;
    double m_currentTime = 0;
    double m_nextTime = 0;
    double m_lastDecodedTime = -1;
    bool m_draining = false;
    bool m_ended = false;
};

} // namespace platform::media
