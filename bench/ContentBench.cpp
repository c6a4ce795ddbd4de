// Content packs and thumbnails at real sizes: unpacking a 50 MB pack (60 entries, stored
// and deflated) with every check and the final rename, against the unzip tool into an
// empty folder (its start-up, timed on an empty archive, is reported to subtract); the
// peak memory growth of unpacking; refusing a 1 GB zero bomb; and 100 thumbnails through
// the image library from its disk cache against plain cv::imdecode of the same bytes on
// as many threads.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipExtractor.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/ZipFixtures.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/imgcodecs.hpp>)
#include <opencv2/imgcodecs.hpp>
// Set only when the OpenCV header is found, so the file builds without the library; the imdecode
// peer near the end is then left out.
#define CONTENT_BENCH_OPENCV 1
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::foundation::ZipExtractor;

// The three archives, made once and shared by the benchmarks. They lie in one folder with the
// unpacked output and the thumbnail sandbox, so removing that folder clears up everything.
struct ContentBenchFiles {
    fs::path dir;
    fs::path pack, empty, bomb;
    ContentBenchFiles() {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("tintora-content-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        pack = dir / "Pack.zip";
        empty = dir / "Empty.zip";
        bomb = dir / "Bomb.zip";
        // A fixed seed gives the same archive contents on every run, so times can be compared
        // between runs.
        std::mt19937 rng(1);
        std::vector<zip_fixture::Entry> entries;
        // 60 entries of about 850 KB: odd ones stored noise, even ones deflated text.
        for (int i = 0; i < 60; ++i) {
            // 60 entries of 870000 bytes make 52,200,000 bytes. BM_UnpackPackWithChecks repeats
            // both numbers for its throughput, so change them together.
            std::string data(870000, '\0');
            if (i % 2) {
                for (auto& c : data)
                    c = static_cast<char>(rng());
            } else {
                // Letters that compress, but not to almost nothing: the step of 31 repeats every
                // 26 bytes, k / 977 shifts the pattern by one letter every 977 bytes, and the
                // random 0 to 2 breaks up exact repeats. For k = 1 the sum is 31 to 33, which
                // gives 'f' to 'h'.
                for (std::size_t k = 0; k < data.size(); ++k)
                    data[k] = static_cast<char>('a' + (k * 31 + k / 977 + rng() % 3) % 26);
            }
            entries.push_back(zip_fixture::file("Pack/entry" + std::to_string(i) + ".bin", data, i % 2 == 0));
        }
        zip_fixture::write(pack, entries);
        // The one folder entry gives the tool something to unpack: for an archive with no entries
        // unzip ends with a nonzero warning status, which contentBenchUnzipTool takes as a
        // failure.
        zip_fixture::write(empty, {zip_fixture::folder("Empty/")});
        zip_fixture::writeZeroBomb(bomb, 1ull << 30, "Pack/bomb.bin");
    }
    ~ContentBenchFiles() {
        // The error_code form does not throw when removal fails; an exception leaving a destructor
        // would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on the first call and removed at exit. The benchmarks call it before their timed loop, so
// making the archives is not part of the times.
ContentBenchFiles& contentBenchFiles() {
    static ContentBenchFiles files;
    return files;
}

ZipExtractor::Options contentBenchOptions() {
    ZipExtractor::Options o;
    // A fixed 64 GiB instead of the disk's real free space. It is far above the bomb's 1 GiB, so
    // this figure gives no reason to refuse the bomb for lack of room.
    o.freeBytes = 64ull << 30;
    o.requireSingleTopLevelFolder = true;
    return o;
}

// On Linux ru_maxrss is in KiB and is the highest value so far: it never falls when memory is
// given back.
long contentBenchMaxRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_UnpackPackWithChecks(benchmark::State& state) {
    auto& f = contentBenchFiles();
    // Read after the fixtures exist, so the memory used to build them is already in the mark. The
    // counter then shows only what unpacking adds above that earlier peak.
    const long before = contentBenchMaxRssKiB();
    for (auto _ : state) {
        const fs::path out = f.dir / "out";
        auto r = ZipExtractor::unzipFileAtPath(f.pack, out, contentBenchOptions());
        if (!r.ok) state.SkipWithError(r.message().c_str());
        // Each pass must start without an output folder; deleting the last one is kept out of the
        // time.
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(contentBenchMaxRssKiB() - before) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 60 * 870000);
}
BENCHMARK(BM_UnpackPackWithChecks)
    ->Name("unpack_50mb_pack/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs the unzip tool on one archive per pass. Both callers go through the same shell and process
// start, so the time for the empty archive can be subtracted from that for the pack.
void contentBenchUnzipTool(benchmark::State& state, const fs::path& archive) {
    auto& f = contentBenchFiles();
    for (auto _ : state) {
        const fs::path out = f.dir / "tool";
        fs::create_directories(out);
        // With -o the tool overwrites without asking, so it cannot stop at a prompt; -q keeps the
        // list of 60 entries off the terminal.
        std::string cmd = "unzip -qo '" + archive.string() + "' -d '" + out.string() + "'";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
}
void BM_Peer_UnzipTool(benchmark::State& state) {
    contentBenchUnzipTool(state, contentBenchFiles().pack);
}
// Wall time matters here: the tool works in a child process, whose CPU time does not show in this
// one's.
BENCHMARK(BM_Peer_UnzipTool)
    ->Name("unpack_50mb_pack/peer-unzip-tool")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The tool's start-up, to subtract from the run above.
void BM_Peer_UnzipToolStartup(benchmark::State& state) {
    contentBenchUnzipTool(state, contentBenchFiles().empty);
}
BENCHMARK(BM_Peer_UnzipToolStartup)->Name("unzip_tool_startup")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefuseZeroBomb(benchmark::State& state) {
    auto& f = contentBenchFiles();
    for (auto _ : state) {
        auto r = ZipExtractor::unzipFileAtPath(f.bomb, f.dir / "bomb-out", contentBenchOptions());
        // Success is the error in this case. No output is expected, so nothing is deleted between
        // passes.
        if (r.ok) state.SkipWithError("the bomb was unpacked");
    }
}
BENCHMARK(BM_RefuseZeroBomb)->Name("refuse_1gb_zero_bomb")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- thumbnails

struct ContentBenchThumbs {
    fs::path sandbox;
    std::vector<std::string> urls;
    std::vector<std::vector<std::uint8_t>> bytes;
    ContentBenchThumbs() {
        sandbox = contentBenchFiles().dir / "sandbox";
        // Set before the loop below asks the manager for its first cache path.
        platform::foundation::Sandbox::setRoot(sandbox);
        std::mt19937 rng(3);
        for (int i = 0; i < 100; ++i) {
            std::vector<std::uint8_t> px(256 * 256 * 4);
            // One pixel is four bytes: k = 1028 is pixel 257, so x = 1 and y = 1. The casts wrap
            // at 256, so x = 200 in image 99 gives 299, stored as 43. Only the second byte carries
            // noise, and the last one makes the pixel opaque.
            for (std::size_t k = 0; k < px.size(); k += 4) {
                const int x = static_cast<int>((k / 4) % 256), y = static_cast<int>((k / 4) / 256);
                px[k] = static_cast<std::uint8_t>(x + i);
                px[k + 1] = static_cast<std::uint8_t>(y * 2 + (rng() & 7));
                px[k + 2] = static_cast<std::uint8_t>(x ^ y);
                px[k + 3] = 255;
            }
            auto image = platform::graphics::Image::create(256, 256, std::move(px));
            // Even numbers are PNG and odd ones JPEG, 50 of each. BM_ThumbnailsFromLoopbackServer
            // builds its addresses by the same rule.
            bool png = i % 2 == 0;
            auto data = png ? platform::graphics::ImageCodec::pngData(image)
                            : platform::graphics::ImageCodec::jpegData(image, 0.9);
            const std::string url = "https://thumbs.example/t" + std::to_string(i) + (png ? ".png" : ".jpg");
            const auto path = platform::net::WebImageManager::shared().diskCachePathForURL(url);
            fs::create_directories(path.parent_path());
            std::string error;
            platform::graphics::ImageCodec::writeFileAtomically(path.string(), data, error);
            urls.push_back(url);
            // Moved last, because the file write above still needs the data.
            bytes.push_back(std::move(data));
        }
    }
};

ContentBenchThumbs& contentBenchThumbs() {
    static ContentBenchThumbs thumbs;
    return thumbs;
}

void BM_ThumbnailsFromDiskCache(benchmark::State& state) {
    auto& t = contentBenchThumbs();
    auto& manager = platform::net::WebImageManager::shared();
    for (auto _ : state) {
        // Without this, passes after the first could be answered from memory instead of the disk
        // cache.
        manager.clearMemory();
        // The callbacks hold a reference to this local counter, so settle() has to come before the
        // pass ends and before the count is read. It is atomic so that callbacks on several
        // threads could raise it.
        std::atomic<int> done{0};
        for (const auto& url : t.urls)
            manager.loadImageWithURL(url, 0,
                                     [&done](const auto& image, const std::string&, const std::string&) {
                                         if (image) ++done;
                                     });
        platform::foundation::dispatch::settle();
        if (done.load() != 100) state.SkipWithError("a thumbnail did not load");
    }
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 2.
    state.counters["threads"] = std::max(2u, std::thread::hardware_concurrency()); // the global pool
}
BENCHMARK(BM_ThumbnailsFromDiskCache)
    ->Name("thumbnails_100_disk_cache/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same thumbnails from a loopback HTTPS server with empty caches: the median load of
// all 100 and the share of it that decoding takes (the decode of the same bytes, timed
// alone on one thread, spread over the pool's threads).
struct ContentBenchThumbServer {
    test_support::LocalServer server;
    ContentBenchThumbServer()
        : server(std::make_unique<httplib::SSLServer>(
              test_support::TestCertificates::shared().serverCert.c_str(),
              test_support::TestCertificates::shared().serverKey.c_str())) {
        auto& t = contentBenchThumbs();
        // The number in the path is the index into bytes: /t42.png returns bytes[42] and /t100.png
        // gets 404. The extension only chooses the content type.
        server.server().Get(
            R"(/t(\d+)\.(png|jpg))", [&t](const httplib::Request& req, httplib::Response& res) {
                const auto i = static_cast<std::size_t>(std::stoi(req.matches[1]));
                if (i >= t.bytes.size()) {
                    res.status = 404;
                    return;
                }
                res.set_content(reinterpret_cast<const char*>(t.bytes[i].data()), t.bytes[i].size(),
                                req.matches[2] == "png" ? "image/png" : "image/jpeg");
            });
        server.start();
        // The server's certificate comes from the test authority, so the client has to be told to
        // accept that authority. The setting stays on the shared manager afterwards.
        platform::net::WebImageManager::shared().setTrustedCertificateAuthorityFile(
            test_support::TestCertificates::shared().caFile);
    }
};

void BM_ThumbnailsFromLoopbackServer(benchmark::State& state) {
    auto& t = contentBenchThumbs();
    // Checked before the static host below is made, since its constructor already needs the
    // certificate files.
    if (!test_support::TestCertificates::shared().ok) {
        state.SkipWithError("the openssl tool could not make test certificates");
        return;
    }
    static ContentBenchThumbServer host;
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < t.bytes.size(); ++i)
        urls.push_back(host.server.url("/t" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".jpg"), "https"));
    auto& manager = platform::net::WebImageManager::shared();
    // The sum over all passes, timed by hand because the decode share below needs the load time
    // inside this function.
    double loadMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.clearMemory();
        // contentBenchThumbs writes its cache files only once, so this case is registered after
        // the disk cache case, which needs them.
        manager.clearDisk();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> done{0};
        for (const auto& url : urls)
            manager.loadImageWithURL(url, 0,
                                     [&done](const auto& image, const std::string&, const std::string&) {
                                         if (image) ++done;
                                     });
        platform::foundation::dispatch::settle();
        loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (done.load() != 100) state.SkipWithError("a thumbnail did not load");
    }
    // Decoding alone, one thread, the best of three.
    double decodeMs = 1e9;
    // The fastest round is the one least disturbed by other work on the machine.
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& bytes : t.bytes)
            benchmark::DoNotOptimize(platform::graphics::ImageCodec::decode(bytes).image);
        decodeMs = std::min(
            decodeMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    state.counters["decode_ms_one_thread"] = decodeMs;
    state.counters["decode_ms_per_thread"] = decodeMs / threads;
    // For example, 80 ms of decoding on 8 threads is 10 ms per thread; 5 passes taking 200 ms
    // together are 40 ms each, so the share is 25 %. The floor of 1 avoids dividing by zero when
    // no pass ran.
    state.counters["decode_share_pct"] =
        100.0 * (decodeMs / threads) /
        (loadMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ThumbnailsFromLoopbackServer)
    ->Name("thumbnails_100_from_loopback_https")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

#ifdef CONTENT_BENCH_OPENCV
// The thread count uses the same formula as the disk cache case, so both report the same number.
// Starting and joining the threads is part of each timed pass.
void BM_Peer_ImdecodeThreads(benchmark::State& state) {
    auto& t = contentBenchThumbs();
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        std::atomic<int> next{0}, ok{0};
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < threads; ++k)
            pool.emplace_back([&] {
                // next++ hands each index to exactly one thread, and a thread stops at its first
                // index of 100 or more. With 8 threads next ends at 108.
                for (int i = next++; i < 100; i = next++) {
                    cv::Mat m = cv::imdecode(t.bytes[static_cast<std::size_t>(i)], cv::IMREAD_UNCHANGED);
                    if (!m.empty()) ++ok;
                }
            });
        // The threads use next and ok by reference, so all must be finished before ok is read and
        // the pass ends.
        for (auto& th : pool)
            th.join();
        if (ok.load() != 100) state.SkipWithError("a thumbnail did not decode");
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Peer_ImdecodeThreads)
    ->Name("thumbnails_100_disk_cache/peer-imdecode-threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif

} // namespace

int main(int argc, char** argv) {
    platform::foundation::RunLoop::main().useVirtualClock(0.0);
    benchmark::Initialize(&argc, argv);
    // The fixtures are built when a benchmark first asks for them, so a filtered run makes only
    // those it uses.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
