// Saving and reopening projects at the app's sizes: a selective-colour project with
// 2048×2048 images (how much of a save is the store, how much image encoding), our PNG
// encoder against OpenCV's default PNG encoder on the same image, listing 200 saved
// projects, and the cold path of opening the store and reading the preference record.
#include "projects/model/CoreDataModels.h"
#include "projects/screens/SaveRouter.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/SaveTrace.h"
#include "projects/services/TintoraProject.h"
#include "projects/services/UserPreference.h"
#include "routing/RoutingInfo.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/AtomicFileWriter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageDigest.h"
#include "platform/graphics/ImageUtils.h"

#include "bench/ProcessCpu.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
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

// On a shared machine a save's CPU cost is steadier than its wall time.
using bench::processCpuMs;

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
// writer) beside it, and the time runs until the last file is renamed into place and, for a
// new project, its row is in the store. Its peers are the save's single encodes alone, on
// the same image and thread budget: the save should cost about the largest of them, not
// their sum. Three kinds of save:
//   project_save_selective_colour          a re-save of a stored project whose picture
//                                          changed since its last save (every file written)
//   project_first_save_selective_colour    the first save of a new project: its original is
//                                          on disk already (written when the project
//                                          started, not timed); the save writes the three
//                                          files and stores the project's row
//   project_save_unchanged_selective_colour  a re-save with the picture of the last save
//                                          (leaving the editor without an edit)
const platform::graphics::ImagePtr& savePhoto() {
    static auto image = photo(2048, 1536);
    return image;
}
// Another edit of the same photo: every pixel differs from savePhoto's.
const platform::graphics::ImagePtr& savePhotoEdited() {
    static auto image = [] {
        auto base = savePhoto();
        std::vector<std::uint8_t> px(base->data(), base->data() + base->byteCount());
        for (std::size_t i = 0; i < px.size(); i += 4) {
            auto grey = static_cast<std::uint8_t>((px[i] + px[i + 1] + px[i + 2]) / 3);
            px[i] = px[i + 1] = grey; // a "selective colour" edit: blue kept, the rest grey
        }
        return platform::graphics::Image::create(base->pixelWidth(), base->pixelHeight(), std::move(px));
    }();
    return image;
}

// A picture no save has written yet: savePhotoEdited with its first pixels marked by `n`
// (otherwise a save would find the same picture already on disk and skip or copy it).
platform::graphics::ImagePtr freshEdit(std::uint32_t n) {
    const auto& base = savePhotoEdited();
    std::vector<std::uint8_t> px(base->data(), base->data() + base->byteCount());
    std::memcpy(px.data(), &n, sizeof n);
    return platform::graphics::Image::create(base->pixelWidth(), base->pixelHeight(), std::move(px));
}

// The tap: what the editor's save button runs, then every queued step until all is on disk.
void saveTap(const std::shared_ptr<TintoraProject>& project, const platform::graphics::ImagePtr& image) {
    auto router = std::make_shared<SaveRouter>();
    auto info = RoutingInfo::withMedia(image);
    project->storeEditedImageAlongside(image, [&] { router->routingViewController(nullptr, info); });
    foundation::dispatch::settle();
}

std::shared_ptr<TintoraProject> activeTintoraProject() {
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    ProjectManager::shared().setActiveProject(project);
    return project;
}

// A stored project (original, files and row on disk), ready for re-saves.
std::shared_ptr<TintoraProject> storedTintoraProject() {
    auto project = activeTintoraProject();
    project->setOriginalImage(savePhoto());
    foundation::dispatch::settle();
    saveTap(project, savePhoto());
    return project;
}

// A relaunch reading back a saved project's images. The project is saved through the editor's
// own save first: a relaunch removes the files of a project that was never saved.
void BM_ReloadSelectiveColourProject(benchmark::State& state) {
    Sandbox sandbox;
    storedTintoraProject();
    for (auto _ : state) {
        sandbox.use();
        auto project = std::dynamic_pointer_cast<TintoraProject>(ProjectManager::shared().projectAtIndex(0));
        if (!project || !project->originalImage() || !project->editedImage()) {
            state.SkipWithError("the saved project did not reload with its images");
            return;
        }
        benchmark::DoNotOptimize(project->originalImage());
        benchmark::DoNotOptimize(project->editedImage());
    }
}
BENCHMARK(BM_ReloadSelectiveColourProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void SaveTapOurs(benchmark::State& state) {
    Sandbox sandbox;
    auto project = storedTintoraProject();
    std::uint32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto image = freshEdit(++n);
        state.ResumeTiming();
        saveTap(project, image);
    }
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

void SaveTapUnchangedOurs(benchmark::State& state) {
    Sandbox sandbox;
    auto project = storedTintoraProject();
    for (auto _ : state)
        saveTap(project, savePhoto());
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

void FirstSaveTapOurs(benchmark::State& state) {
    Sandbox sandbox;
    std::uint32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = activeTintoraProject();
        project->setOriginalImage(savePhoto());
        foundation::dispatch::settle();
        auto image = freshEdit(++n);
        state.ResumeTiming();
        saveTap(project, image);
        if (!project->isRecordStored()) state.SkipWithError("the new project's row was not stored");
    }
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

// One save's files written one after another (the order the editor used before its
// encodes overlapped), for the summary beside the overlapped save.
void SaveTapSerial(benchmark::State& state) {
    Sandbox sandbox;
    auto project = std::dynamic_pointer_cast<TintoraProject>(
        ProjectManager::shared().createProjectForType(ProjectTypeTintora));
    std::uint32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto image = freshEdit(++n);
        state.ResumeTiming();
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

// The save's three encodes (edited PNG, project JPEG, quarter-size thumbnail JPEG) started
// together on the pool as the save starts them, into memory: the save without its disk.
void encodeSaveFilesTogether(const platform::graphics::ImagePtr& image) {
    std::atomic<int> left{3};
    std::mutex mutex;
    std::condition_variable cv;
    auto done = [&] {
        std::lock_guard lock(mutex);
        if (--left == 0) cv.notify_all();
    };
    auto& pool = foundation::dispatch::global();
    pool.async([&] {
        benchmark::DoNotOptimize(platform::graphics::ImageCodec::pngData(image).data());
        done();
    });
    pool.async([&] {
        benchmark::DoNotOptimize(platform::graphics::ImageCodec::jpegData(image, 1.0).data());
        done();
    });
    pool.async([&] {
        auto thumb = Project::resizedImage(image, {image->size().width / 4, image->size().height / 4});
        benchmark::DoNotOptimize(platform::graphics::ImageCodec::jpegData(thumb, 1.0).data());
        done();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return left == 0; });
}

void SaveTapEncodesTogether(benchmark::State& state) {
    const auto& image = savePhoto();
    for (auto _ : state)
        encodeSaveFilesTogether(image);
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

// The save's files, already encoded.
using SaveFileBytes = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
SaveFileBytes encodedSaveFiles() {
    const auto& image = savePhoto();
    auto thumb = Project::resizedImage(image, {image->size().width / 4, image->size().height / 4});
    return {{"edited.png", platform::graphics::ImageCodec::pngData(image)},
            {"project.png", platform::graphics::ImageCodec::jpegData(image, 1.0)},
            {"thumb.png", platform::graphics::ImageCodec::jpegData(thumb, 1.0)}};
}

// The files written side by side on the pool, each flushed, renamed into place and its
// folder flushed, as the save writes them.
void writeSaveFiles(const fs::path& folder, const SaveFileBytes& files) {
    for (const auto& [name, bytes] : files)
        foundation::dispatch::global().async([&folder, &name, &bytes] {
            foundation::AtomicFileWriter file(folder / name);
            file.append(bytes.data(), bytes.size());
            file.commit();
        });
    foundation::dispatch::waitForBackgroundWork();
}

// The save's bytes alone: the disk's share of a save: no save that writes these files
// durably can take less.
void SaveTapBytesOnly(benchmark::State& state) {
    Sandbox sandbox;
    const auto files = encodedSaveFiles();
    const fs::path folder = foundation::Sandbox::documents();
    for (auto _ : state)
        writeSaveFiles(folder, files);
    state.counters["threads"] = platform::graphics::ImageUtils::maxThreads();
}

void registerSaveTapCase(const std::string& name, void (*ours)(benchmark::State&), bool withSerial) {
    auto add = [](const std::string& full, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(full.c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    const std::string prefix = name + "/2048x1536/threads-all/";
    add(prefix + "ours", ours);
    if (withSerial) {
        add(prefix + "peer-files-one-by-one", SaveTapSerial);
        add(prefix + "peer-encodes-together-no-disk", SaveTapEncodesTogether);
        add(prefix + "peer-bytes-written-no-encode", SaveTapBytesOnly);
    }
    add(prefix + "peer-one-png-encode", SaveTapOnePngEncode);
    add(prefix + "peer-one-jpeg-encode", SaveTapOneJpegEncode);
}

const bool g_saveTapCasesRegistered = [] {
    registerSaveTapCase("project_save_selective_colour", SaveTapOurs, true);
    registerSaveTapCase("project_first_save_selective_colour", FirstSaveTapOurs, false);
    registerSaveTapCase("project_save_unchanged_selective_colour", SaveTapUnchangedOurs, false);
    return true;
}();

// Replacing one file durably as the save does (the edited PNG's bytes handed on in bands of
// 256 KB, flushed, renamed over the previous file, folder flushed), against the same with each
// band's write-back started as it comes. Per-band write-back leaves the file in several extents,
// which the next replace pays for when it frees the file.
constexpr std::size_t kReplaceBand = 256 * 1024;

void AtomicReplaceOurs(benchmark::State& state) {
    Sandbox sandbox;
    const auto bytes = encodedSaveFiles().front().second;
    const fs::path path = foundation::Sandbox::documents() / "replaced.png";
    for (auto _ : state) {
        foundation::AtomicFileWriter file(path);
        for (std::size_t at = 0; at < bytes.size(); at += kReplaceBand)
            file.append(bytes.data() + at, std::min(kReplaceBand, bytes.size() - at));
        if (!file.commit()) state.SkipWithError(file.error().c_str());
    }
    state.counters["threads"] = 1;
}

void AtomicReplaceWrittenBackPerBand(benchmark::State& state) {
    Sandbox sandbox;
    const auto bytes = encodedSaveFiles().front().second;
    const fs::path folder = foundation::Sandbox::documents();
    const std::string path = (folder / "replaced.png").string();
    for (auto _ : state) {
        std::string temp = (folder / ".replaced.png.XXXXXX").string();
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        bool ok = fd >= 0;
        for (std::size_t at = 0; ok && at < bytes.size(); at += kReplaceBand) {
            const std::size_t n = std::min(kReplaceBand, bytes.size() - at);
            ok = ::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
            ::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) ::close(dir);
        if (!ok) state.SkipWithError("the file could not be replaced");
    }
    state.counters["threads"] = 1;
}

const bool g_atomicReplaceCasesRegistered = [] {
    using Case = std::pair<const char*, void (*)(benchmark::State&)>;
    for (const Case& c : {Case{"ours", AtomicReplaceOurs},
                          Case{"peer-written-back-per-band", AtomicReplaceWrittenBackPerBand}})
        benchmark::RegisterBenchmark((std::string("atomic_file_replace/edited-png/") + c.first).c_str(),
                                     c.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    return true;
}();

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The wall and CPU time of `work` (medians of seven runs).
void printPeerCost(const char* name, const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < 7; ++run) {
        const double cpuBefore = processCpuMs();
        const auto start = Clock::now();
        work();
        wall.push_back(ms(Clock::now() - start));
        cpu.push_back(processCpuMs() - cpuBefore);
    }
    std::printf("  %-34s %7.2f ms, %6.1f ms of CPU\n", name, medianOf(wall), medianOf(cpu));
}

// --save-breakdown: each kind of save run a few times with the save trace on, printing when
// each step of each file ended (ms after the tap; the median over the runs).
void printSaveBreakdown() {
    struct Kind {
        const char* name;
        bool firstSave;
        bool changed;
    };
    for (const Kind& kind : {Kind{"re-save, picture changed", false, true}, Kind{"first save", true, true},
                             Kind{"re-save, picture unchanged", false, false}}) {
        Sandbox sandbox;
        std::map<std::string, std::map<std::string, std::vector<double>>> steps; // subject → step → ms
        std::vector<double> totals, cpu;
        auto project = kind.firstSave ? nullptr : storedTintoraProject();
        for (std::uint32_t run = 0; run < 7; ++run) {
            if (kind.firstSave) {
                project = activeTintoraProject();
                project->setOriginalImage(savePhoto());
                foundation::dispatch::settle();
            }
            const auto image = kind.changed ? freshEdit(run + 1) : savePhoto();
            std::mutex mutex;
            const double cpuAtTap = processCpuMs();
            const auto tap = Clock::now();
            save_trace::setObserver([&](const std::string& subject, const char* step, Clock::time_point at) {
                std::lock_guard lock(mutex);
                auto name = fs::path(subject).filename().string();
                if (auto cut = name.find('_'); cut != std::string::npos) name = name.substr(cut + 1);
                steps[name][step].push_back(ms(at - tap));
            });
            saveTap(project, image);
            totals.push_back(ms(Clock::now() - tap));
            cpu.push_back(processCpuMs() - cpuAtTap);
            save_trace::setObserver({});
        }
        std::printf("== %s: %.2f ms from the tap to all on disk, %.1f ms of CPU (medians of %zu)\n",
                    kind.name, medianOf(totals), medianOf(cpu), totals.size());
        for (const auto& entry : fs::directory_iterator(foundation::Sandbox::documents()))
            if (project && entry.path().filename().string().rfind(project->guid(), 0) == 0)
                std::printf("  %-40s %8.1f KB\n", entry.path().filename().string().substr(37).c_str(),
                            static_cast<double>(entry.file_size()) / 1000.0);
        for (const auto& [subject, bySteps] : steps) {
            std::printf("  %-14s", subject.c_str());
            for (const auto& [step, times] : bySteps)
                std::printf("  %s %.2f (x%zu)", step.c_str(), medianOf(times), times.size());
            std::printf("\n");
        }
    }
    std::printf("== the save's parts alone (threads %d)\n", platform::graphics::ImageUtils::maxThreads());
    const auto& image = savePhoto();
    printPeerCost("one PNG encode (edited)", [&] { platform::graphics::ImageCodec::pngData(image); });
    printPeerCost("one JPEG encode (project)", [&] { platform::graphics::ImageCodec::jpegData(image, 1.0); });
    printPeerCost("picture digest", [&] { platform::graphics::ImageDigest::of(image); });
    printPeerCost("three encodes together, no disk", [&] { encodeSaveFilesTogether(image); });
    Sandbox sandbox;
    const auto files = encodedSaveFiles();
    const fs::path folder = foundation::Sandbox::documents();
    printPeerCost("three files written durably", [&] { writeSaveFiles(folder, files); });
    // Where the bytes' time goes, per file: the copy into the page cache, the flush to the
    // disk, the rename over the previous file (which frees it) and the folder's flush.
    std::map<std::string, std::map<std::string, std::vector<double>>> parts;
    std::mutex partsMutex;
    for (int run = 0; run < 7; ++run) {
        for (const auto& [name, bytes] : files)
            foundation::dispatch::global().async([&, name = name, bytes = &bytes] {
                const auto start = Clock::now();
                foundation::AtomicFileWriter file(folder / name);
                file.append(bytes->data(), bytes->size());
                const auto written = Clock::now();
                file.commit();
                const auto& t = file.commitTimes();
                std::lock_guard lock(partsMutex);
                auto& p = parts[name];
                p["1 write"].push_back(ms(written - start));
                p["2 flush"].push_back(ms(t.flushed - written));
                p["3 rename"].push_back(ms(t.renamed - t.flushed));
                p["4 folder flush"].push_back(ms(t.folderFlushed - t.renamed));
            });
        foundation::dispatch::waitForBackgroundWork();
    }
    for (const auto& [name, byPart] : parts) {
        std::printf("  %-14s", name.c_str());
        for (const auto& [part, times] : byPart)
            std::printf("  %s %.2f", part.c_str() + 2, medianOf(times));
        std::printf("\n");
    }
}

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
        ProjectManager::shared().createProjectForType(static_cast<ProjectType>(i % 3));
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

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--save-breakdown") == 0) {
        printSaveBreakdown();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
