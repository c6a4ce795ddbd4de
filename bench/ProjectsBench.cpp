// Saving and reopening projects at the app's sizes: a selective-colour project with
// 2048×2048 images (how much of a save is the store, how much image encoding), our PNG
// encoder against OpenCV's default PNG encoder on the same image, listing 200 saved
// projects, and the cold path of opening the store and reading the preference record.
#include "projects/CoreDataModels.h"
#include "projects/ProjectManager.h"
#include "projects/SaveRouter.h"
#include "projects/TintoraProject.h"
#include "projects/UserPreference.h"
#include "routing/RoutingInfo.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
namespace foundation = platform::foundation;
using namespace tintora;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 2048;

// A photo-like image: smooth colour gradients with a little sensor noise.
platform::graphics::ImagePtr photo(int side, int height = 0) {
    const int w = side, h = height > 0 ? height : side;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
            p[0] = clamp(x * 255 / w + noise(rng));
            p[1] = clamp(y * 255 / h + noise(rng));
            p[2] = clamp((x + y) * 127 / w + 40 + noise(rng));
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

const platform::graphics::ImagePtr& bigPhoto() {
    static auto image = photo(kSide);
    return image;
}

struct Sandbox {
    fs::path root;
    Sandbox() {
        char tmpl[] = "/tmp/projects-bench-XXXXXX";
        root = mkdtemp(tmpl);
        foundation::RunLoop::main().useVirtualClock();
        foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        use();
    }
    void use() const {
        foundation::Sandbox::setRoot(root);
        foundation::UserDefaults::resetStandard();
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        UserPreference::resetDefaultPreference();
    }
    ~Sandbox() {
        foundation::dispatch::settle();
        foundation::Sandbox::setRoot({});
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One save of the selective-colour editor: the edited image, thumbnail and project image
// written at once (PNG), the original in the background (JPEG), then the store.
void BM_SaveSelectiveColourProject(benchmark::State& state) {
    Sandbox sandbox;
    auto image = bigPhoto();
    double storeMs = 0, totalMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto project = std::dynamic_pointer_cast<TintoraProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeTintora));
        project->setOriginalImage(image);
        project->setEditedImage(image);
        project->saveThumbImageOnMain(image);
        project->saveProjectImageOnMain(image);
        foundation::dispatch::settle();
        auto beforeStore = Clock::now();
        project->setCanvasFrame({0, 0, 2048, 2048});
        project->save();
        auto end = Clock::now();
        storeMs += ms(end - beforeStore);
        totalMs += ms(end - start);
    }
    state.counters["store_ms"] = storeMs / state.iterations();
    state.counters["total_ms"] = totalMs / state.iterations();
    state.counters["store_share_pct"] = 100.0 * storeMs / totalMs;
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}
BENCHMARK(BM_SaveSelectiveColourProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The selective-colour editor's save from the tap to the files on disk, at 2048×1536, as
// the editor hands on its result: the edited image's PNG write starts on the pool, the save
// router asks for the thumbnail and the project image (JPEG, quality 1.0, background
// writer) beside it, and the time runs until the last file is renamed into place. Its peers
// are the save's single encodes alone, on the same image and thread budget: the save should
// cost about the largest of them, not their sum.
const platform::graphics::ImagePtr& savePhoto() {
    static auto image = photo(2048, 1536);
    return image;
}

void SaveTapOurs(benchmark::State& state) {
    Sandbox sandbox;
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    ProjectManager::shared().setActiveProject(project);
    const auto& image = savePhoto();
    auto router = std::make_shared<SaveRouter>();
    auto info = RoutingInfo::withMedia(image);
    for (auto _ : state) {
        project->storeEditedImageAlongside(image, [&] { router->routingViewController(nullptr, info); });
        foundation::dispatch::settle();
    }
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

// One save's files written one after another (the order the editor used before its
// encodes overlapped), for the summary beside the overlapped save.
void SaveTapSerial(benchmark::State& state) {
    Sandbox sandbox;
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    const auto& image = savePhoto();
    for (auto _ : state) {
        project->setEditedImage(image);
        project->setEditedImage(nullptr);
        project->setThumbImage(image);
        foundation::dispatch::settle();
        project->setProjectImage(image);
        foundation::dispatch::settle();
    }
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

void SaveTapOnePngEncode(benchmark::State& state) {
    const auto& image = savePhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::graphics::ImageCodec::pngData(image).data());
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

void SaveTapOneJpegEncode(benchmark::State& state) {
    const auto& image = savePhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::graphics::ImageCodec::jpegData(image, 1.0).data());
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

BENCHMARK(SaveTapOurs)
    ->Name("project_save_selective_colour/2048x1536/threads-all/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveTapSerial)
    ->Name("project_save_selective_colour/2048x1536/threads-all/peer-files-one-by-one")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveTapOnePngEncode)
    ->Name("project_save_selective_colour/2048x1536/threads-all/peer-one-png-encode")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveTapOneJpegEncode)
    ->Name("project_save_selective_colour/2048x1536/threads-all/peer-one-jpeg-encode")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reopening: a new launch lists the project and decodes its original and edited images.
void BM_ReloadSelectiveColourProject(benchmark::State& state) {
    Sandbox sandbox;
    {
        auto project = std::dynamic_pointer_cast<TintoraProject>(
            ProjectManager::shared().createProjectForType(ProjectTypeTintora));
        project->setOriginalImage(bigPhoto());
        project->setEditedImage(bigPhoto());
        foundation::dispatch::settle();
    }
    for (auto _ : state) {
        sandbox.use();
        auto project = std::dynamic_pointer_cast<TintoraProject>(ProjectManager::shared().projectAtIndex(0));
        benchmark::DoNotOptimize(project->originalImage());
        benchmark::DoNotOptimize(project->editedImage());
    }
}
BENCHMARK(BM_ReloadSelectiveColourProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PngEncode_Ours(benchmark::State& state) {
    auto image = bigPhoto();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = platform::graphics::ImageCodec::pngData(image).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncode_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PngEncode_OpenCV(benchmark::State& state) {
    auto image = bigPhoto();
    // OpenCV takes BGR(A); the photo is opaque, so the same pixels as BGR.
    cv::Mat bgra(kSide, kSide, CV_8UC4, const_cast<std::uint8_t*>(image->data()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    std::vector<std::uint8_t> out;
    for (auto _ : state)
        cv::imencode(".png", bgr, out);
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PngEncode_OpenCV)->Unit(benchmark::kMillisecond)->Iterations(3);

// A new launch listing 200 saved projects (records only; images load lazily).
void BM_List200Projects(benchmark::State& state) {
    Sandbox sandbox;
    for (int i = 0; i < 200; ++i) {
        foundation::WallClock::setFixedDate({1000.0 + i});
        ProjectManager::shared().createProjectForType(static_cast<unsigned long>(i % 3));
    }
    foundation::WallClock::setNowFunction({});
    sandbox.use();
    vrnkit::VRKeyedContext::sharedInstance().contextForKey(CoreDataModels::kName); // store open, not timed
    for (auto _ : state) {
        ProjectManager::shared().releaseAllMemory();
        benchmark::DoNotOptimize(ProjectManager::shared().allProjets().size());
    }
}
BENCHMARK(BM_List200Projects)->Unit(benchmark::kMillisecond);

// Cold start of the store: open the file and read the preference record.
void BM_OpenStoreAndReadPreference(benchmark::State& state) {
    Sandbox sandbox;
    UserPreference::defaultPreference()->save();
    for (auto _ : state) {
        sandbox.use();
        benchmark::DoNotOptimize(UserPreference::defaultPreference()->preferredColors().size());
    }
}
BENCHMARK(BM_OpenStoreAndReadPreference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
