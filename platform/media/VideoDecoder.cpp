/*
 * Opens a media file with FFmpeg, gathers the facts about its tracks and decodes pictures of the
 * first real video track at requested times. The library functions are reached through a table of
 * pointers filled at run time. After open has built the demuxer and codec, seekFrame moves through
 * the stream with reposition and decodeNext, holding a current frame and one ahead, whose time
 * tells how long the current one stays up. currentImage converts that current frame, so its result
 * depends on the seekFrame before it.
 */
#include "platform/media/VideoDecoder.h"

#include "platform/foundation/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::media {

namespace {

// Forward requests up to this far past the current frame decode on instead of seeking.
constexpr double kForwardWindow = 2.0;
// Pictures larger than this on a side are refused rather than allocated.
constexpr int kMaxSide = 16384;
// Frame times within this of a requested time count as equal.
constexpr double kTimeEpsilon = 1e-6;

// FFmpeg is loaded when the first media file is opened, not with the program: its four
// libraries bring some sixty more, whose loading and relocation would otherwise come before
// `main` on every start (headless runs and tests included), although only videos use them.
// The names are those of the headers the module is built against.
// clang-format off
#define TINTORA_FFMPEG_AVUTIL(X) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_display_rotation_get) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_log_format_line2) \
    X(av_log_set_callback) \
    X(av_strerror)
// A name in one of these lists gets both a pointer member in Ffmpeg and a lookup in loadFfmpeg,
// made through the library the list is named for.
#define TINTORA_FFMPEG_AVCODEC(X) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_send_packet)
#define TINTORA_FFMPEG_AVFORMAT(X) \
    X(av_read_frame) \
    X(av_seek_frame) \
    X(av_stream_get_side_data) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_open_input)
#define TINTORA_FFMPEG_SWSCALE(X) \
    X(sws_freeContext) \
    X(sws_getCachedContext) \
    X(sws_scale)
// clang-format on

struct Ffmpeg {
// The leading :: picks the function declared in the FFmpeg header rather than the member of the
// same name, so each pointer has the exact type and calls through it are checked by the compiler.
#define TINTORA_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    TINTORA_FFMPEG_AVUTIL(TINTORA_FFMPEG_POINTER)
    TINTORA_FFMPEG_AVCODEC(TINTORA_FFMPEG_POINTER)
    TINTORA_FFMPEG_AVFORMAT(TINTORA_FFMPEG_POINTER)
    TINTORA_FFMPEG_SWSCALE(TINTORA_FFMPEG_POINTER)
#undef TINTORA_FFMPEG_POINTER
    bool loaded = false;
    // Why loading failed (for the caller's error), empty when loaded.
    std::string problem;
};

Ffmpeg loadFfmpeg() {
    Ffmpeg f;
    // The first problem wins: once it is set, open and find do nothing more, so the message names
    // the first cause and the remaining pointers stay null.
    auto open = [&f](const std::string& soname) -> void* {
        if (!f.problem.empty()) return nullptr;
        // Kept for the rest of the run: decoders may be in use until the process ends. Bound
        // lazily, as linked libraries are: the loader's lock is held while this loads, and
        // binding every function of sixty libraries up front would keep other threads' loads
        // (the unwinder, the window system's modules, new threads' storage) waiting that
        // much longer.
        void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* why = dlerror();
            f.problem = why ? why : soname + " cannot be loaded";
        }
        return handle;
    };
    auto find = [&f](void* handle, const char* name, auto& slot) {
        if (!handle || !f.problem.empty()) return;
        // dlsym returns an untyped pointer; the slot's own type decides the cast.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot) f.problem = std::string("the video libraries lack ") + name;
    };
    // The major version comes from the headers because the struct layouts compiled in here, such
    // as that of AVFrame, hold only for libraries of the same major version.
    void* avutil = open("libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR));
    void* avcodec = open("libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR));
    void* avformat = open("libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR));
    void* swscale = open("libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR));
// Uses whichever handle is in scope where it expands, which is why each list below sits in a block
// with a handle of its own.
#define TINTORA_FFMPEG_FIND_ONE(name) find(handle, #name, f.name);
    {
        void* handle = avutil;
        TINTORA_FFMPEG_AVUTIL(TINTORA_FFMPEG_FIND_ONE)
    }
    {
        void* handle = avcodec;
        TINTORA_FFMPEG_AVCODEC(TINTORA_FFMPEG_FIND_ONE)
    }
    {
        void* handle = avformat;
        TINTORA_FFMPEG_AVFORMAT(TINTORA_FFMPEG_FIND_ONE)
    }
    {
        void* handle = swscale;
        TINTORA_FFMPEG_SWSCALE(TINTORA_FFMPEG_FIND_ONE)
    }
#undef TINTORA_FFMPEG_FIND_ONE
    f.loaded = f.problem.empty();
    return f;
}

// The functions, loaded on the first call (from any thread). Only `VideoDecoder::open`
// checks `loaded`: everything else runs on what a successful open made.
const Ffmpeg& ff() {
    // A failed load is kept as well: later calls get the same problem text and do not try again.
    static const Ffmpeg loaded = loadFfmpeg();
    return loaded;
}

// FFmpeg's own messages go to our log at debug level; a broken file is reported to the
// caller through MediaError, not by console noise.
void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        ff().av_log_set_callback([](void* avcl, int level, const char* fmt, va_list vl) {
            // FFmpeg's levels grow with verbosity, so this lets warnings and errors through and
            // drops the chattier ones.
            if (level > AV_LOG_WARNING) return;
            char line[512];
            int prefix = 1;
            // Formatting uses up the argument list, so it works on a copy and leaves the caller's
            // list intact.
            va_list copy;
            va_copy(copy, vl);
            ff().av_log_format_line2(avcl, level, fmt, copy, line, sizeof line, &prefix);
            va_end(copy);
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            foundation::log::debug("ffmpeg: " + text);
        });
    });
}

// The constant false lets a bool function report and leave in one statement. A null error just
// drops the message.
bool fail(MediaError* error, MediaError::Code code, std::string message) {
    if (error) *error = MediaError{code, std::move(message)};
    return false;
}

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

// Clockwise display rotation snapped to quarter turns. The display matrix gives the
// counter-clockwise angle.
int rotationOf(const AVStream* stream) {
    std::size_t size = 0;
    const uint8_t* data = ff().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The display matrix is nine 32-bit integers; anything shorter counts as no rotation.
    if (!data || size < 9 * sizeof(int32_t)) return 0;
    double ccw = ff().av_display_rotation_get(reinterpret_cast<const int32_t*>(data));
    // A degenerate matrix gives NaN, which lround cannot turn into a meaningful number.
    if (!std::isfinite(ccw)) return 0;
    long quarter = std::lround(-ccw / 90.0);
    // The remainder of a negative number is negative in C++, hence the added 4. An angle of -90
    // gives quarter 1 and thus 90, while +90 gives -1, then 3 and thus 270.
    return int(((quarter % 4) + 4) % 4) * 90;
}

// Turns a tightly packed BGRA buffer clockwise by 90, 180 or 270 degrees.
std::vector<uint8_t> rotated(const std::vector<uint8_t>& src, int w, int h, int degrees) {
    // Pixels move as whole 32-bit units, so the channel order does not matter. Degrees other than
    // 90 and 180 take the 270 branch, so the caller must not pass 0.
    std::vector<uint8_t> dst(src.size());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src.data());
    uint32_t* d = reinterpret_cast<uint32_t*>(dst.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t px = s[std::size_t(y) * w + x];
            switch (degrees) {
            case 90:
                // In a picture 3 wide and 2 high, the top left pixel goes to index 1, the right
                // end of the first row of the result, which is 2 wide.
                d[std::size_t(x) * h + (h - 1 - y)] = px;
                break; // to h×w
            case 180:
                d[std::size_t(h - 1 - y) * w + (w - 1 - x)] = px;
                break;
            default:
                d[std::size_t(w - 1 - x) * h + y] = px;
                break; // 270, to h×w
            }
        }
    }
    return dst;
}

} // namespace

void VideoDecoder::FormatCloser::operator()(AVFormatContext* f) const {
    // FFmpeg's closing functions want the pointer's address in order to null it; here that is only
    // the parameter's own copy.
    ff().avformat_close_input(&f);
}
void VideoDecoder::CodecCloser::operator()(AVCodecContext* c) const {
    ff().avcodec_free_context(&c);
}
void VideoDecoder::FrameFreer::operator()(AVFrame* f) const {
    ff().av_frame_free(&f);
}
void VideoDecoder::PacketFreer::operator()(AVPacket* p) const {
    ff().av_packet_free(&p);
}
void VideoDecoder::ScalerFreer::operator()(SwsContext* s) const {
    ff().sws_freeContext(s);
}

VideoDecoder::~VideoDecoder() = default;

// Builds the decoder step by step. An early return destroys d, whose members release what has been
// made up to then.
std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path, MediaError* error) {
    // Has to come first: after a failed load the function pointers may be null, and routeFfmpegLog
    // already calls through them.
    if (!ff().loaded) {
        fail(error, MediaError::Code::Unreadable, "Videos cannot be played here: " + ff().problem);
        return nullptr;
    }
    routeFfmpegLog();
    std::error_code ec;
    // This overload reports trouble through ec instead of throwing, so a path that cannot be
    // examined counts as missing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        fail(error, MediaError::Code::FileNotFound, "The media file does not exist.");
        return nullptr;
    }

    std::unique_ptr<VideoDecoder> d(new VideoDecoder());
    AVDictionary* options = nullptr;
    // Restricts FFmpeg to local files, so that a media file which refers to other resources does
    // not make it use network protocols.
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int rc = ff().avformat_open_input(&raw, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is looked at, on success and failure alike.
    ff().av_dict_free(&options);
    if (rc < 0) {
        fail(error, MediaError::Code::Unreadable, "The media file could not be opened: " + errorText(rc));
        return nullptr;
    }
    // Ownership starts only here, because avformat_open_input frees the context itself when it
    // fails.
    d->m_format.reset(raw);
    rc = ff().avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        fail(error, MediaError::Code::Unreadable, "The media file could not be read: " + errorText(rc));
        return nullptr;
    }

    MediaInfo& info = d->m_info;
    double longest = 0;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        AVStream* st = raw->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audioTracks;
        // Cover art in a sound file appears as a video stream with the attached-picture flag.
        // Counting it would turn a song into a video.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            ++info.videoTracks;
            if (d->m_stream < 0) d->m_stream = int(i);
        }
        // A stream's duration counts in its own time base: 450000 units of 1/90000 make 5 seconds.
        // The longest one serves as the duration when the container states no total.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            longest = std::max(longest, double(st->duration) * av_q2d(st->time_base));
    }
    if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
        info.duration = double(raw->duration) / AV_TIME_BASE;
    else
        info.duration = longest;
    if (!std::isfinite(info.duration) || info.duration < 0) info.duration = 0;
    if (info.videoTracks == 0 && info.audioTracks == 0) {
        fail(error, MediaError::Code::Unreadable, "The file holds no audio or video track.");
        return nullptr;
    }

    d->m_packet.reset(ff().av_packet_alloc());
    d->m_current.reset(ff().av_frame_alloc());
    d->m_next.reset(ff().av_frame_alloc());
    if (!d->m_packet || !d->m_current || !d->m_next) {
        fail(error, MediaError::Code::DecodeFailed, "Out of memory.");
        return nullptr;
    }
    // A file with only sound is complete at this point, with no codec and a picture size of zero.
    if (d->m_stream < 0) return d;

    AVStream* st = raw->streams[d->m_stream];
    info.width = st->codecpar->width;
    info.height = st->codecpar->height;
    info.rotation = rotationOf(st);
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide) {
        fail(error, MediaError::Code::Unreadable, "The video track has no usable picture size.");
        return nullptr;
    }
    d->m_timeBase = av_q2d(st->time_base);
    d->m_timeBaseNum = st->time_base.num;
    d->m_timeBaseDen = st->time_base.den;
    // A track need not start at timestamp 0. The start is subtracted in frameTime and added in
    // reposition, so callers count from 0.
    d->m_startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    if (d->m_timeBase <= 0) {
        fail(error, MediaError::Code::Unreadable, "The video track has no time base.");
        return nullptr;
    }

    const AVCodec* codec = ff().avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        fail(error, MediaError::Code::Unreadable, "The video format is not supported.");
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(ff().avcodec_alloc_context3(codec));
    if (!ctx || ff().avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) {
        fail(error, MediaError::Code::Unreadable, "The video decoder could not be set up.");
        return nullptr;
    }
    // Zero lets FFmpeg choose the number of threads. Slice threads share the work within one
    // picture, whereas frame threads would hold back a picture for each additional thread and
    // delay the first one after a seek.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_SLICE;
    rc = ff().avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) {
        fail(error, MediaError::Code::Unreadable, "The video decoder could not be opened: " + errorText(rc));
        return nullptr;
    }
    d->m_codec = std::move(ctx);
    // Only the chosen video track is read further.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != d->m_stream) raw->streams[i]->discard = AVDISCARD_ALL;
    return d;
}

std::optional<MediaInfo> VideoDecoder::probe(const std::string& path, MediaError* error,
                                             std::unique_ptr<VideoDecoder>* keep) {
    auto decoder = open(path, error);
    if (!decoder) return std::nullopt;
    // A copy, so the first-frame flag set below is not carried over to the info of a kept decoder.
    MediaInfo info = decoder->info();
    if (decoder->hasVideo()) {
        if (!decoder->seekFrame(0, 0, error)) return std::nullopt;
        info.firstFrameDecodes = true;
    }
    // The kept decoder already stands on its first picture, which the caller can convert without
    // another seek. On failure keep is left untouched.
    if (keep) *keep = std::move(decoder);
    return info;
}

double VideoDecoder::frameTime(const AVFrame* frame) const {
    // FFmpeg's best effort value is derived from both presentation and decoding timestamps, so it
    // can exist where the plain pts is missing.
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) {
        // No timestamp: one nominal frame after the last one.
        double step = m_info.frameRate > 0 ? 1.0 / m_info.frameRate : 0.04;
        // A negative last time means that nothing has been decoded since the position was reset.
        return m_lastDecodedTime < 0 ? 0 : m_lastDecodedTime + step;
    }
    // Multiplying first and dividing last avoids a rounded time base: timestamp 3 at 1/10 gives
    // 0.3, where 3 times 0.1 gives 0.30000000000000004. Frames before the track's start count as
    // 0.
    return std::max(0.0, double(pts - m_startPts) * m_timeBaseNum / m_timeBaseDen);
}

bool VideoDecoder::reposition(double time, MediaError* error) {
    // Converts seconds to stream units: 2.5 seconds at a time base of 1/1024 and a start of 100
    // give 2560 + 100 = 2660.
    int64_t target = m_startPts + int64_t(std::floor(time / m_timeBase));
    // The backward flag asks for a keyframe at or before the target. Decoding has to begin at such
    // a frame, and seekFrame then walks forward to the requested time.
    int rc = ff().av_seek_frame(m_format.get(), m_stream, target, AVSEEK_FLAG_BACKWARD);
    // If that is refused, the second try goes to the start of the track and accepts any frame
    // there, not only a keyframe.
    if (rc < 0)
        rc = ff().av_seek_frame(m_format.get(), m_stream, m_startPts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (rc < 0)
        return fail(error, MediaError::Code::DecodeFailed, "Seeking in the video failed: " + errorText(rc));
    // The codec still holds reference pictures and delayed frames from the old place. Flushing
    // drops them and also ends draining, after which it would accept no more packets.
    ff().avcodec_flush_buffers(m_codec.get());
    m_currentValid = m_nextValid = false;
    m_draining = m_ended = false;
    m_lastDecodedTime = -1;
    return true;
}

// Puts the following frame into m_next and returns 1, or returns 0 at the end of the stream and -1
// on an error.
int VideoDecoder::decodeNext(MediaError* error) {
    AVCodecContext* ctx = m_codec.get();
    for (;;) {
        // The codec is asked before anything is read, because packets and frames do not pair up:
        // it may need several packets for its first frame or still have frames waiting.
        int rc = ff().avcodec_receive_frame(ctx, m_next.get());
        if (rc == 0) {
            m_nextTime = frameTime(m_next.get());
            m_lastDecodedTime = m_nextTime;
            m_nextValid = true;
            return 1;
        }
        if (rc == AVERROR_EOF) return 0;
        if (rc != AVERROR(EAGAIN)) {
            fail(error, MediaError::Code::DecodeFailed, "Decoding the video failed: " + errorText(rc));
            return -1;
        }
        // While draining there is no more input to give, so a request for more means the end.
        if (m_draining) return 0;
        rc = ff().av_read_frame(m_format.get(), m_packet.get());
        if (rc == AVERROR_EOF) {
            m_draining = true;
            // A null packet makes the codec hand out the frames it still holds back. Without it
            // the last pictures of a stream with reordered frames would be lost.
            ff().avcodec_send_packet(ctx, nullptr);
            continue;
        }
        if (rc < 0) {
            fail(error, MediaError::Code::DecodeFailed, "Reading the video failed: " + errorText(rc));
            return -1;
        }
        if (m_packet->stream_index != m_stream) {
            ff().av_packet_unref(m_packet.get());
            continue;
        }
        rc = ff().avcodec_send_packet(ctx, m_packet.get());
        // The codec keeps its own reference to the data, so the packet is released whatever the
        // result and can be filled again.
        ff().av_packet_unref(m_packet.get());
        // A damaged packet is passed over and reading goes on, so a single bad spot does not end
        // the video.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            fail(error, MediaError::Code::DecodeFailed, "Decoding the video failed: " + errorText(rc));
            return -1;
        }
    }
}

std::optional<double> VideoDecoder::seekFrame(double time, double toleranceBefore, MediaError* error) {
    if (!hasVideo()) {
        fail(error, MediaError::Code::NoVideo, "The file has no video track.");
        return std::nullopt;
    }
    if (!std::isfinite(time) || time < 0) time = time > 0 ? std::numeric_limits<double>::max() : 0;
    // The negated test also turns a NaN into 0.
    if (!(toleranceBefore >= 0)) toleranceBefore = 0;

    bool started = m_currentValid && m_currentTime <= time + kTimeEpsilon;
    // With the current frame at 3.0, a request for 4.5 decodes onward while one for 6.0 seeks. An
    // earlier request than the current frame fails started and seeks as well.
    bool canContinue = started && time - m_currentTime <= kForwardWindow;
    // The current frame is already the answer when the next is known to start later or the stream
    // has ended, however far ahead the request lies. This spares requests past the last frame a
    // seek each time.
    bool covered = started && ((m_nextValid && m_nextTime > time + kTimeEpsilon) || m_ended);
    if (!covered && !canContinue && !reposition(time, error)) return std::nullopt;

    for (;;) {
        if (m_currentValid) {
            if (m_currentTime > time + kTimeEpsilon) return m_currentTime; // nothing earlier exists
            if (m_currentTime >= time - toleranceBefore - kTimeEpsilon) return m_currentTime;
        }
        if (!m_nextValid) {
            int r = decodeNext(error);
            if (r < 0) return std::nullopt;
            if (r == 0) {
                // Remembered so that the last picture goes on answering for later times.
                m_ended = true;
                if (m_currentValid) return m_currentTime;
                fail(error, MediaError::Code::DecodeFailed, "The video holds no decodable picture.");
                return std::nullopt;
            }
        }
        if (m_currentValid && m_nextTime > time + kTimeEpsilon) return m_currentTime;
        // Swapping the two frame objects passes the picture on without copying it; the older one
        // is overwritten by the next decodeNext.
        std::swap(m_current, m_next);
        m_currentTime = m_nextTime;
        m_currentValid = true;
        m_nextValid = false;
    }
}

graphics::ImagePtr VideoDecoder::currentImage(int maxWidth, int maxHeight, bool upright) {
    if (!m_currentValid) return nullptr;
    const AVFrame* f = m_current.get();
    // A decoded frame carries its own size, which can differ from the one the track declared and
    // open checked.
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) return nullptr;
    int rotation = upright ? m_info.rotation : 0;
    bool sideways = rotation == 90 || rotation == 270;
    // The limits apply to the picture as displayed, whereas w and h stay in stored orientation
    // until the turn. A 1920×1080 frame with rotation 90 and a maximum width of 540 is measured as
    // 1080 wide, so the factor is 0.5, scaling gives 960×540 and turning 540×960.
    double shownW = sideways ? f->height : f->width;
    double shownH = sideways ? f->width : f->height;
    // Starting from 1 means the picture is never enlarged, and limits of zero or less leave it at
    // full size.
    double factor = 1.0;
    if (maxWidth > 0) factor = std::min(factor, maxWidth / shownW);
    if (maxHeight > 0) factor = std::min(factor, maxHeight / shownH);
    int w = std::max(1, int(std::lround(f->width * factor)));
    int h = std::max(1, int(std::lround(f->height * factor)));

    // The call either reuses the old scaler or frees it and makes a new one, so ownership is given
    // up before and taken back from the result. Keeping it here as well would free it twice.
    m_scaler.reset(ff().sws_getCachedContext(m_scaler.release(), f->width, f->height,
                                             AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                             nullptr, nullptr, nullptr));
    if (!m_scaler) return nullptr;
    // The scaler's vector code may write past the end of a row, so it gets aligned, padded
    // rows and the picture is then packed tightly.
    int padded = FFALIGN(w * 4, 64);
    // Room for an extra row and 64 bytes takes up what is written past the last row. For a width
    // of 100, a row of 400 bytes is padded to 448.
    m_scratch.resize(std::size_t(padded) * (h + 1) + 64);
    // The scaler takes up to four planes; BGRA is packed into one, so the others stay empty.
    uint8_t* dst[4] = {m_scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {padded, 0, 0, 0};
    if (ff().sws_scale(m_scaler.get(), f->data, f->linesize, 0, f->height, dst, dstStride) <= 0)
        return nullptr;
    std::vector<uint8_t> pixels(std::size_t(w) * h * 4);
    // Drops the padding row by row, because rotated indexes its source without gaps.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * w * 4, m_scratch.data() + std::size_t(y) * padded,
                    std::size_t(w) * 4);
    // Video pictures are opaque, so BGRA with alpha 255 is already premultiplied.
    if (rotation != 0) {
        pixels = rotated(pixels, w, h, rotation);
        // A quarter turn returns rows of h pixels, so the sides must be exchanged before the image
        // is made.
        if (sideways) std::swap(w, h);
    }
    return graphics::Image::create(w, h, std::move(pixels));
}

} // namespace platform::media
