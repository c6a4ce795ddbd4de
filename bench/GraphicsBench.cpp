// Codec and resampling speed against established peers on the same inputs:
//   JPEG decode/encode (quality 90, 4:2:0) vs TurboJPEG, PNG decode/encode vs OpenCV and
//   libspng at 2048×1536 and 12 MP, one thread and all cores,
//   12-MP → 2048 scaling vs OpenCV's INTER_AREA, and the whole decode → scale → encode
//   pipeline (scripts/bench compares that one with ImageMagick).
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.
// Extra modes: `GraphicsBench --write-photo PATH` writes the 12-MP test JPEG and exits.

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#define GRAPHICS_BENCH_OPENCV 1
#endif
#if defined(TINTORA_HAVE_TURBOJPEG)
#include <turbojpeg.h>
#endif
#if defined(TINTORA_HAVE_SPNG)
#include <spng.h>
#endif

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace platform::graphics;

namespace {

// A smooth synthetic photo: soft gradients, a few blurry discs, fine texture and sensor-like
// noise, all from a fixed seed.
ImagePtr syntheticPhoto(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    std::uint32_t seed = 12345;
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 24) % 9) - 4; // ±4
    };
    const double discs[4][5] = {{0.3, 0.4, 0.18, 220, 90},
                                {0.7, 0.3, 0.12, 60, 200},
                                {0.55, 0.75, 0.22, 250, 240},
                                {0.15, 0.8, 0.1, 30, 60}};
    for (int y = 0; y < h; ++y) {
        double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            double u = double(x) / w;
            double r = 90 + 120 * u, g = 110 + 80 * v, b = 170 - 90 * u * v;
            for (auto& d : discs) {
                double dist = std::hypot(u - d[0], (v - d[1]) * h / w) / d[2];
                double k = 1.0 / (1.0 + std::pow(dist, 6));
                r += (d[3] - r) * k;
                g += (d[4] - g) * k * 0.8;
            }
            double texture = 6 * std::sin(x * 0.07) * std::cos(y * 0.05);
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(b + texture + noise(), 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + texture + noise(), 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(r + texture + noise(), 0.0, 255.0));
            p[3] = 255;
        }
    }
    return Image::create(w, h, std::move(px));
}

struct Fixture {
    ImagePtr image;
    std::vector<std::uint8_t> jpeg; // quality 90
    std::vector<std::uint8_t> png;
};

const Fixture& fixture(int w, int h) {
    static std::map<std::pair<int, int>, Fixture> cache;
    auto& f = cache[{w, h}];
    if (!f.image) {
        f.image = syntheticPhoto(w, h);
        f.jpeg = ImageCodec::jpegData(f.image, 0.9);
    }
    return f;
}

const std::vector<std::uint8_t>& pngBytes(int w, int h) {
    auto& f = const_cast<Fixture&>(fixture(w, h));
    if (f.png.empty()) f.png = ImageCodec::pngData(f.image);
    return f.png;
}

int allThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void setThreads(int n) {
    ImageUtils::setMaxThreads(n);
#ifdef GRAPHICS_BENCH_OPENCV
    cv::setNumThreads(n);
#endif
}

// ---------------------------------------------------------------- JPEG

void jpegDecodeOurs(benchmark::State& state, int w, int h) {
    const auto& jpeg = fixture(w, h).jpeg;
    for (auto _ : state) {
        auto r = ImageCodec::decode(jpeg);
        if (!r) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.image->data());
    }
    state.counters["bytes"] = double(jpeg.size());
}

void jpegEncodeOurs(benchmark::State& state, int w, int h) {
    const auto& img = fixture(w, h).image;
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = ImageCodec::jpegData(img, 0.9);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}

#if defined(TINTORA_HAVE_TURBOJPEG)
void jpegDecodeTurbo(benchmark::State& state, int w, int h) {
    const auto& jpeg = fixture(w, h).jpeg;
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        int jw = 0, jh = 0, sub = 0, cs = 0;
        tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &jw, &jh, &sub, &cs);
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(jw) * jh * 4]);
        if (tjDecompress2(tj, jpeg.data(), jpeg.size(), out.get(), jw, 0, jh, TJPF_BGRA, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(tj));
        benchmark::DoNotOptimize(out.get());
    }
    tjDestroy(tj);
}

void jpegEncodeTurbo(benchmark::State& state, int w, int h) {
    const auto& img = fixture(w, h).image;
    tjhandle tj = tjInitCompress();
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char* out = nullptr;
        size = 0;
        // TurboJPEG defaults to the fast, less accurate DCT when compressing; ours uses the
        // accurate one, so the peer is asked for the same work.
        if (tjCompress2(tj, img->data(), w, 0, h, TJPF_BGRA, &out, &size, TJSAMP_420, 90,
                        TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError(tjGetErrorStr2(tj));
        benchmark::DoNotOptimize(out);
        tjFree(out);
    }
    state.counters["bytes"] = double(size);
    tjDestroy(tj);
}
#endif

// ---------------------------------------------------------------- PNG
// Every PNG case runs at one thread and at all cores. OpenCV's and libspng's PNG codecs are
// single-threaded whatever the budget; ours splits its rows over the pool. Each case reports
// its thread budget and the bytes it wrote.

// The file both decoders read: OpenCV's own encoding of the photo (one IDAT chunk, as most
// writers make it), so neither side reads a file tuned for it.
const std::vector<std::uint8_t>& peerPngBytes(int w, int h) {
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[{w, h}];
#ifdef GRAPHICS_BENCH_OPENCV
    if (bytes.empty()) {
        const auto& img = fixture(w, h).image;
        cv::Mat bgra(h, w, CV_8UC4, const_cast<std::uint8_t*>(img->data()));
        cv::Mat bgr;
        cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
        cv::imencode(".png", bgr, bytes);
    }
#endif
    if (bytes.empty()) bytes = pngBytes(w, h);
    return bytes;
}

void pngDecodeOurs(benchmark::State& state, int w, int h, int threads) {
    const auto& png = peerPngBytes(w, h);
    setThreads(threads);
    for (auto _ : state) {
        auto r = ImageCodec::decode(png);
        if (!r) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.image->data());
    }
    state.counters["threads"] = ImageUtils::maxThreads();
    setThreads(0);
}

void pngEncodeOurs(benchmark::State& state, int w, int h, int threads) {
    const auto& img = fixture(w, h).image;
    std::size_t size = 0;
    setThreads(threads);
    for (auto _ : state) {
        auto r = ImageCodec::encodePNG(img);
        size = r.bytes.size();
        benchmark::DoNotOptimize(r.bytes.data());
    }
    state.counters["bytes"] = double(size);
    state.counters["threads"] = ImageUtils::maxThreads();
    setThreads(0);
}

#ifdef GRAPHICS_BENCH_OPENCV
void pngDecodeOpenCV(benchmark::State& state, int w, int h, int threads) {
    const auto& png = peerPngBytes(w, h);
    cv::Mat buf(1, static_cast<int>(png.size()), CV_8UC1, const_cast<std::uint8_t*>(png.data()));
    setThreads(threads);
    for (auto _ : state) {
        cv::Mat m = cv::imdecode(buf, cv::IMREAD_UNCHANGED);
        if (m.empty()) state.SkipWithError("imdecode failed");
        benchmark::DoNotOptimize(m.data);
    }
    state.counters["threads"] = 1; // OpenCV's PNG codec runs on the calling thread whatever its budget
    setThreads(0);
}

void pngEncodeOpenCV(benchmark::State& state, int w, int h, int threads) {
    const auto& img = fixture(w, h).image;
    cv::Mat bgra(h, w, CV_8UC4, const_cast<std::uint8_t*>(img->data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR); // an opaque photo, as OpenCV holds one
    std::vector<std::uint8_t> out;
    setThreads(threads);
    for (auto _ : state) {
        out.clear();
        cv::imencode(".png", bgr, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.counters["threads"] = 1; // OpenCV's PNG codec runs on the calling thread whatever its budget
    setThreads(0);
}
#endif

#if defined(TINTORA_HAVE_SPNG)
// libspng with the zlib settings OpenCV and we use for photos: level 1, run-length matching,
// the Sub filter on every row. It is handed ready RGB rows.
void pngEncodeSpng(benchmark::State& state, int w, int h, int threads) {
    const auto& img = fixture(w, h).image;
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        rgb[i * 3] = img->data()[i * 4 + 2];
        rgb[i * 3 + 1] = img->data()[i * 4 + 1];
        rgb[i * 3 + 2] = img->data()[i * 4];
    }
    std::size_t size = 0;
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, 3 /* Z_RLE */);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
        spng_ihdr ihdr{};
        ihdr.width = static_cast<std::uint32_t>(w);
        ihdr.height = static_cast<std::uint32_t>(h);
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        spng_set_ihdr(ctx, &ihdr);
        int rc = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        int error = 0;
        void* buffer = spng_get_png_buffer(ctx, &size, &error);
        if (rc || !buffer) state.SkipWithError(spng_strerror(rc ? rc : error));
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
        spng_ctx_free(ctx);
    }
    state.counters["bytes"] = double(size);
    state.counters["threads"] = 1;
    (void)threads;
}

void pngDecodeSpng(benchmark::State& state, int w, int h, int threads) {
    const auto& png = peerPngBytes(w, h);
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, png.data(), png.size());
        int rc = spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, 0);
        if (rc) state.SkipWithError(spng_strerror(rc));
        benchmark::DoNotOptimize(out.data());
        spng_ctx_free(ctx);
    }
    state.counters["threads"] = 1;
    (void)threads;
}
#endif

// ---------------------------------------------------------------- scaling

void scaleOurs(benchmark::State& state, int threads) {
    const auto& img = fixture(4032, 3024).image;
    setThreads(threads);
    for (auto _ : state) {
        auto s = ImageUtils::scaleToFit(img, 2048);
        benchmark::DoNotOptimize(s->data());
    }
    setThreads(0);
}

#ifdef GRAPHICS_BENCH_OPENCV
void scaleOpenCV(benchmark::State& state, int threads) {
    const auto& img = fixture(4032, 3024).image;
    cv::Mat src(3024, 4032, CV_8UC4, const_cast<std::uint8_t*>(img->data()));
    setThreads(threads);
    for (auto _ : state) {
        cv::Mat dst;
        cv::resize(src, dst, cv::Size(2048, 1536), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(dst.data);
    }
    setThreads(0);
}
#endif

// Decode a 12-MP JPEG, scale to 2048, encode at quality 0.9.
void pipelineOurs(benchmark::State& state, int threads) {
    const auto& jpeg = fixture(4032, 3024).jpeg;
    setThreads(threads);
    for (auto _ : state) {
        auto r = ImageCodec::decode(jpeg);
        auto s = ImageUtils::scaleToFit(r.image, 2048);
        auto out = ImageCodec::jpegData(s, 0.9);
        benchmark::DoNotOptimize(out.data());
    }
    setThreads(0);
}

void add(const std::string& name, void (*fn)(benchmark::State&, int, int), int w, int h) {
    benchmark::RegisterBenchmark(name.c_str(), fn, w, h)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

void addPng(const std::string& name, void (*fn)(benchmark::State&, int, int, int), int w, int h,
            int threads) {
    benchmark::RegisterBenchmark(name.c_str(), fn, w, h, threads)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

void addThreaded(const std::string& name, void (*fn)(benchmark::State&, int), int threads) {
    benchmark::RegisterBenchmark(name.c_str(), fn, threads)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

void registerAll() {
    for (auto [w, h] : {std::pair{2048, 1536}, std::pair{4032, 3024}}) {
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        add("jpeg_decode/" + size + "/ours", jpegDecodeOurs, w, h);
        add("jpeg_encode_q90/" + size + "/ours", jpegEncodeOurs, w, h);
#if defined(TINTORA_HAVE_TURBOJPEG)
        add("jpeg_decode/" + size + "/peer-turbojpeg", jpegDecodeTurbo, w, h);
        add("jpeg_encode_q90/" + size + "/peer-turbojpeg", jpegEncodeTurbo, w, h);
#endif
    }
    for (auto [w, h] : {std::pair{2048, 1536}, std::pair{4032, 3024}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        for (int threads : {1, allThreads()}) {
            const std::string t = threads == 1 ? "/threads-1" : "/threads-all";
            addPng("png_encode/" + size + t + "/ours", pngEncodeOurs, w, h, threads);
            addPng("png_decode/" + size + t + "/ours", pngDecodeOurs, w, h, threads);
#ifdef GRAPHICS_BENCH_OPENCV
            addPng("png_encode/" + size + t + "/peer-opencv", pngEncodeOpenCV, w, h, threads);
            addPng("png_decode/" + size + t + "/peer-opencv", pngDecodeOpenCV, w, h, threads);
#endif
#if defined(TINTORA_HAVE_SPNG)
            addPng("png_encode/" + size + t + "/peer-libspng", pngEncodeSpng, w, h, threads);
            addPng("png_decode/" + size + t + "/peer-libspng", pngDecodeSpng, w, h, threads);
#endif
        }
    }
    for (int threads : {1, allThreads()}) {
        std::string t = threads == 1 ? "threads-1" : "threads-all";
        addThreaded("scale_12mp_to_2048/" + t + "/ours", scaleOurs, threads);
#ifdef GRAPHICS_BENCH_OPENCV
        addThreaded("scale_12mp_to_2048/" + t + "/peer-opencv-area", scaleOpenCV, threads);
#endif
        addThreaded("pipeline_12mp_decode_scale_encode/" + t + "/ours", pipelineOurs, threads);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-photo") == 0) {
        std::string error;
        if (!ImageCodec::writeFileAtomically(argv[2], fixture(4032, 3024).jpeg, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // Serve every allocation from the heap and keep freed memory: otherwise glibc maps each
    // 48 MB pixel buffer afresh and page faults (very slow on virtual machines) swamp the
    // codec times. Ours and the peers allocate their output alike, so both profit equally.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
