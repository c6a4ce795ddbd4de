// The media picker at real sizes, each beside its peer where one exists:
//  - first screen: 24 thumbnails (260 × 260, aspect fill) of 24 12-MP JPEGs through the
//    grid's caching image manager, from the requests to the last image; peer: OpenCV's
//    reduced-by-4 decode plus an area resize of the same files on the same thread count;
//  - feed image: one 12-MP JPEG at 1024 × 1024 (aspect fit, full quality); peer: OpenCV's
//    reduced-by-2 decode plus an area resize; medians of 15 runs, as one run on a busy
//    machine swings by tens of percent; and the time until the quick degraded image of an
//    opportunistic request arrives (goal ≤ 30 ms);
//  - cloud download of a 4 MB photo from a loopback server; peer: the curl program;
//  - album list of 2,000 photos in 20 albums (goal ≤ 50 ms), and the caching manager's
//    memory while every thumbnail of that library is preheated (goal ≤ 64 MB).
// Names follow "<case>/ours" and "<case>/peer-<name>" so scripts/bench pairs them.
//
// The photos are made once and kept in /tmp/tintora-mediapicker-bench.

#include "mediapicker/PhotoManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/CachingImageManager.h"
#include "platform/photos/CloudAssetFetcher.h"
#include "platform/photos/PhotoDecodeCache.h"
#include "platform/photos/PhotoLibrary.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace graphics = platform::graphics;
namespace photos = platform::photos;

const fs::path kMpBenchRoot = fs::temp_directory_path() / "tintora-mediapicker-bench";
const unsigned kMpThreads = std::max(2u, std::thread::hardware_concurrency());

graphics::ImagePtr mpBenchPhoto(int w, int h, int seed) {
    auto pixels = graphics::Image::allocatePixels(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels.get() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = std::uint8_t((x * 7 + y + seed) >> 4);
            row[x * 4 + 1] = std::uint8_t((y * 5 + x * seed) >> 5);
            row[x * 4 + 2] = std::uint8_t(((x ^ y) + seed * 31) >> 3);
            row[x * 4 + 3] = 255;
        }
    }
    return graphics::Image::adopt(w, h, std::move(pixels));
}

void mpWrite(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 24 distinct 12-MP (4000 × 3000) JPEGs.
fs::path mpTwelveMegapixelLibrary() {
    const fs::path dir = kMpBenchRoot / "twelve";
    std::error_code ec;
    for (int i = 0; i < 24; ++i) {
        const fs::path f = dir / ("photo-" + std::to_string(100 + i) + ".jpg");
        if (fs::exists(f, ec)) continue;
        mpWrite(f, graphics::ImageCodec::jpegData(mpBenchPhoto(4000, 3000, i + 1), 0.9));
    }
    return dir;
}

// 2,000 small photos in 20 album folders.
fs::path mpAlbumLibrary() {
    const fs::path dir = kMpBenchRoot / "albums";
    std::error_code ec;
    if (fs::exists(dir / "Album 19" / "p99.jpg", ec)) return dir;
    const auto bytes = graphics::ImageCodec::jpegData(mpBenchPhoto(320, 240, 3), 0.85);
    for (int a = 0; a < 20; ++a)
        for (int p = 0; p < 100; ++p)
            mpWrite(dir / ("Album " + std::to_string(a)) / ("p" + std::to_string(p) + ".jpg"), bytes);
    return dir;
}

void mpUseLibrary(const fs::path& dir) {
    auto& lib = photos::PhotoLibrary::shared();
    lib.setRootPath(dir);
    lib.setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
    platform::foundation::RunLoop::main().useRealClock();
}

// Runs the main queue until `done`, the way the app's main loop runs: asleep until work is
// posted (a busy-waiting main thread would take a core from the pool it waits for). Every
// completion the cases count calls mpAnswered(), which returns here to check `done`.
template <class F> void mpRunUntil(F done) {
    auto& loop = platform::foundation::RunLoop::main();
    while (!done())
        loop.run();
}

void mpAnswered() {
    platform::foundation::RunLoop::main().stop();
}

void BM_FirstScreenOurs(benchmark::State& state) {
    mpUseLibrary(mpTwelveMegapixelLibrary());
    auto assets = photos::PhotoLibrary::shared().fetchAssets().objects();
    for (auto _ : state) {
        // A new page: a new caching manager with nothing prepared, no photo decoded before.
        state.PauseTiming();
        photos::PhotoDecodeCache::shared().clear();
        state.ResumeTiming();
        photos::CachingImageManager manager;
        int done = 0;
        photos::ImageRequestOptions options;
        options.deliveryMode = photos::ImageRequestDeliveryMode::Opportunistic;
        for (const auto& a : assets)
            manager.requestImageForAsset(
                a, {260, 260}, photos::ContentMode::AspectFill, options,
                [&done](graphics::ImagePtr image, const photos::ImageRequestInfo& info) {
                    if (image && !info.degraded) ++done;
                    mpAnswered();
                });
        mpRunUntil([&] { return done == static_cast<int>(assets.size()); });
    }
    state.counters["threads"] = kMpThreads;
}
BENCHMARK(BM_FirstScreenOurs)
    ->Name("first_screen_24_thumbs_12mp/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_FirstScreenOpenCv(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(mpTwelveMegapixelLibrary()))
        files.push_back(e.path().string());
    cv::setNumThreads(static_cast<int>(kMpThreads));
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < kMpThreads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i; (i = next++) < files.size();) {
                    cv::Mat m = cv::imread(files[i], cv::IMREAD_REDUCED_COLOR_4);
                    const double s = std::max(260.0 / m.cols, 260.0 / m.rows);
                    cv::Mat out;
                    cv::resize(m, out, cv::Size(int(std::lround(m.cols * s)), int(std::lround(m.rows * s))),
                               0, 0, cv::INTER_AREA);
                    benchmark::DoNotOptimize(out.data);
                }
            });
        for (auto& w : workers)
            w.join();
    }
    state.counters["threads"] = kMpThreads;
}
BENCHMARK(BM_FirstScreenOpenCv)
    ->Name("first_screen_24_thumbs_12mp/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void feedImageOurs(benchmark::State& state, bool synchronous) {
    mpUseLibrary(mpTwelveMegapixelLibrary());
    auto asset = photos::PhotoLibrary::shared().fetchAssets().firstObject();
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::ImageRequestDeliveryMode::HighQualityFormat;
    options.resizeMode = photos::ImageRequestResizeMode::Exact;
    options.synchronous = synchronous;
    for (auto _ : state) {
        // Each request decodes, as the first request for a photo does.
        state.PauseTiming();
        photos::PhotoDecodeCache::shared().clear();
        state.ResumeTiming();
        bool done = false;
        photos::ImageManager::defaultManager().requestImageForAsset(
            asset, {1024, 1024}, photos::ContentMode::AspectFit, options,
            [&done](graphics::ImagePtr image, const photos::ImageRequestInfo&) {
                done = image != nullptr;
                mpAnswered();
            });
        mpRunUntil([&] { return done; });
    }
    state.counters["threads"] = 1;
}
void BM_FeedImageOurs(benchmark::State& state) {
    feedImageOurs(state, false);
}
void BM_FeedImageOnCaller(benchmark::State& state) {
    feedImageOurs(state, true);
}
BENCHMARK(BM_FeedImageOurs)
    ->Name("feed_image_12mp_to_1024/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
// The same work on the calling thread: the decode and resize without the queue hops.
BENCHMARK(BM_FeedImageOnCaller)
    ->Name("feed_image_12mp_to_1024_on_caller")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_FeedImageOpenCv(benchmark::State& state) {
    const std::string file = (mpTwelveMegapixelLibrary() / "photo-100.jpg").string();
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat m = cv::imread(file, cv::IMREAD_REDUCED_COLOR_2);
        const double s = std::min(1024.0 / m.cols, 1024.0 / m.rows);
        cv::Mat out;
        cv::resize(m, out, cv::Size(int(std::lround(m.cols * s)), int(std::lround(m.rows * s))), 0, 0,
                   cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["threads"] = 1;
}
BENCHMARK(BM_FeedImageOpenCv)
    ->Name("feed_image_12mp_to_1024/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_FeedDegraded(benchmark::State& state) {
    mpUseLibrary(mpTwelveMegapixelLibrary());
    auto asset = photos::PhotoLibrary::shared().fetchAssets().firstObject();
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::ImageRequestDeliveryMode::Opportunistic;
    options.resizeMode = photos::ImageRequestResizeMode::Exact;
    for (auto _ : state) {
        state.PauseTiming();
        photos::PhotoDecodeCache::shared().clear();
        state.ResumeTiming();
        bool degraded = false, full = false;
        photos::ImageManager::defaultManager().requestImageForAsset(
            asset, {1024, 1024}, photos::ContentMode::AspectFit, options,
            [&](graphics::ImagePtr image, const photos::ImageRequestInfo& info) {
                (info.degraded ? degraded : full) = image != nullptr;
                mpAnswered();
            });
        mpRunUntil([&] { return degraded || full; });
        state.PauseTiming();
        mpRunUntil([&] { return full; });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FeedDegraded)
    ->Name("feed_degraded_image_after_tap")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A loopback server holding a 4 MB photo.
class MpCloudServer {
public:
    MpCloudServer() {
        auto bytes = graphics::ImageCodec::jpegData(mpBenchPhoto(3000, 2250, 7), 0.99);
        m_body.assign(bytes.begin(), bytes.end());
        m_server.Get("/cloud.jpg", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_body, "image/jpeg");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~MpCloudServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/cloud.jpg"; }
    std::size_t size() const { return m_body.size(); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

void BM_CloudDownloadOurs(benchmark::State& state) {
    MpCloudServer server;
    const fs::path dir = kMpBenchRoot / "cloud";
    mpUseLibrary(dir);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string sidecar = R"({"url": ")" + server.url() + R"(", "width": 3000, "height": 2250})";
        mpWrite(dir / "cloud.jpg.cloud.json", std::vector<std::uint8_t>(sidecar.begin(), sidecar.end()));
        photos::PhotoLibrary::shared().checkForChanges();
        auto asset = photos::PhotoLibrary::shared().fetchAssets().firstObject();
        state.ResumeTiming();
        auto outcome = photos::CloudAssetFetcher::makeLocal(asset, true, [](double) { return true; });
        if (outcome.error) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * server.size()));
    state.counters["threads"] = 1;
}
BENCHMARK(BM_CloudDownloadOurs)
    ->Name("cloud_download_4mb/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CloudDownloadCurl(benchmark::State& state) {
    MpCloudServer server;
    const std::string out = (kMpBenchRoot / "curl-out.jpg").string();
    const std::string command = "curl -s -o '" + out + "' '" + server.url() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed (is it installed?)");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * server.size()));
    state.counters["threads"] = 1;
}
BENCHMARK(BM_CloudDownloadCurl)
    ->Name("cloud_download_4mb/peer-curl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AlbumList(benchmark::State& state) {
    mpUseLibrary(mpAlbumLibrary());
    photos::PhotoLibrary::shared().fetchAssets(); // the folder scan is the library's, not the list's
    std::shared_ptr<mediapicker::PhotoManager> manager;
    for (auto _ : state) {
        manager = mediapicker::PhotoManager::photoManagerWithType(1, nullptr);
        benchmark::DoNotOptimize(manager->getAlbumCount());
    }
    state.counters["albums"] = static_cast<double>(manager->getAlbumCount());
    // Preheating every thumbnail of the library, as scrolling through it does.
    photos::CachingImageManager cache;
    photos::ImageRequestOptions options;
    std::size_t peak = 0;
    for (const auto& album : manager->albumList) {
        cache.startCachingImagesForAssets(album->assetFetchResult.objects(), {260, 260},
                                          photos::ContentMode::AspectFill, options);
        platform::foundation::dispatch::waitForBackgroundWork();
        peak = std::max(peak, cache.cachedBytes());
    }
    state.counters["thumbnail_cache_peak_mb"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_AlbumList)
    ->Name("album_list_2000_in_20")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
