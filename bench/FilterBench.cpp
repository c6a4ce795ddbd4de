// The photo editor's filter chain at real sizes:
//   photo_chain_2048x1536     — the whole chain (a look, every tune, curves, vignette, lens
//                               blur at radius 70) with upload and read-back, against
//                               ImageMagick `convert` doing the same work in the same run
//                               (its start-up subtracted) and against a plain CPU loop of
//                               the lookup table alone on all threads;
//   lut_2048x1536             — the GL lookup pass alone (upload + pass + read-back)
//                               against the CPU lookup loop on all threads;
//   preview_parameter_change  — one parameter change until the frame is shown, every
//                               filter active: phone (750² preview of a 2048² photo) and
//                               notched phone (1170²);
//   thumbnails_15_four_threads — fifteen filter thumbnails of a category from four threads.
// Before the cases, two fresh processes report how much a full-size render and a preview
// chain grow the peak memory.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/VRNFilterManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "tests/support/FilterReference.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace gl = platform::gl;
using platform::graphics::ImagePtr;
using tintora::PEAllEditManager;

// The case names and the memory line in main spell out 2048x1536 as plain text, so a new size here
// needs those strings changed too.
constexpr int kChainWidth = 2048;
constexpr int kChainHeight = 1536;

// Decodes the table once, on the first call, and hands the same image to later callers. A failed
// decode is remembered as null and not retried.
ImagePtr benchLook() {
    static const ImagePtr look = [] {
        auto path =
            platform::foundation::Bundle::main().pathForResource("lookup02", "png", "content/filters/3");
        auto decoded = platform::graphics::ImageCodec::decodeFile(path);
        return decoded ? decoded.image : nullptr;
    }();
    return look;
}

// Built on the first call and kept for the whole run. memoryProbe calls it ahead of its baseline,
// so the photo's own pixels stay out of the reported growth.
const ImagePtr& benchPhoto() {
    static const ImagePtr photo = filterref::photoLike(kChainWidth, kChainHeight);
    return photo;
}

// Every tool active; the lens blur at its largest radius.
tintora::PhotoEditParams benchParams(double w, double h, float brightness = 0.04f) {
    using namespace tintora;
    PhotoEditParams p;
    p.setTuneValue(TuneKindBrightness, brightness);
    p.setTuneValue(TuneKindSaturation, 1.2f);
    p.setTuneValue(TuneKindContrast, 1.1f);
    p.setTuneValue(TuneKindHue, 12);
    p.setTuneValue(TuneKindSharpen, 0.3f);
    p.setTuneValue(TuneKindWarmify, 5600);
    p.setTuneValue(TuneKindTint, 12);
    p.setTuneValue(TuneKindRGB, 1.05f);
    p.setTuneValue(TuneKindShadow, 0.3f);
    p.setTuneValue(TuneKindHighlights, 0.8f);
    p.setTuneValue(TuneKindExposure, 0.1f);
    // These five points are repeated in convertInputs, which writes them to curve.ppm. Change both
    // together, or the two sides stop doing the same work.
    p.curves[PhotoEditParams::CurveComposite] = {{0, 0}, {0.25, 0.2}, {0.5, 0.5}, {0.75, 0.82}, {1, 1}};
    p.vignette = {{0.5, 0.5}, 0, 0.3, 0.1, -0.5};
    // The ImageMagick command has the matching value in its "-blur 0x70".
    p.lensBlur.radius = 70;
    p.lensBlur.circleRadius = 0.25;
    p.lensBlur.sharpRadius = 0.12;
    p.lensBlur.darkening = {{0.5, 0.5}, 0, 0.25, 0, -0.3};
    (void)w;
    (void)h;
    return p;
}

void benchConfigure(PEAllEditManager& m, double w, double h, float brightness = 0.04f) {
    m.setParams(benchParams(w, h, brightness));
}

// The lookup table as a 64³ cube of floats, read trilinearly: the plain CPU peer.
struct CpuLut {
    std::vector<float> cube; // (b * 64 + g) * 64 + r, 3 floats each
    // The table has to be a 512 x 512 image: 8 x 8 tiles of 64 x 64, one tile per blue level, with
    // red running across a tile and green down it.
    explicit CpuLut(const ImagePtr& table) : cube(64 * 64 * 64 * 3) {
        for (int b = 0; b < 64; ++b)
            for (int g = 0; g < 64; ++g)
                for (int r = 0; r < 64; ++r) {
                    // For r=5, g=3, b=10 the tile is column 2, row 1, so the pixel is (133, 67).
                    // It goes to cube entry (10 * 64 + 3) * 64 + 5 = 41157.
                    const std::uint8_t* p = table->pixelAt((b % 8) * 64 + r, (b / 8) * 64 + g);
                    float* c = &cube[static_cast<std::size_t>((b * 64 + g) * 64 + r) * 3];
                    // Image bytes are stored blue first, while the cube holds red first, hence the
                    // swap here and the reverse swap when apply writes its result.
                    c[0] = p[2];
                    c[1] = p[1];
                    c[2] = p[0];
                }
    }
    // Splits the rows over the worker threads. They only read the cube and the source, and each
    // writes just the rows of its own range, so no locking is needed. The source alpha is ignored.
    ImagePtr apply(const ImagePtr& image) const {
        const int w = image->pixelWidth(), h = image->pixelHeight();
        auto out = platform::graphics::Image::allocatePixels(w, h);
        std::uint8_t* dst = out.get();
        const std::uint8_t* src = image->data();
        platform::graphics::ImageUtils::parallelRows(h, [&](int y0, int y1) {
            // Turns the half-open row range y0..y1 into a range of flat pixel indices, widened to
            // size_t before multiplying.
            for (std::size_t i = static_cast<std::size_t>(y0) * w, end = static_cast<std::size_t>(y1) * w;
                 i < end; ++i) {
                const std::uint8_t* s = src + i * 4;
                // Maps 0..255 onto the cube's 0..63 axis. A red of 100 gives about 24.71, so r0 is
                // 24, r1 is 25 and dr is about 0.71.
                const float fr = s[2] * (63.0f / 255), fg = s[1] * (63.0f / 255), fb = s[0] * (63.0f / 255);
                const int r0 = static_cast<int>(fr), g0 = static_cast<int>(fg), b0 = static_cast<int>(fb);
                // A channel of 255 falls on the last entry, 63. Without the clamp its neighbour
                // would be 64, which runs into the next row of the cube or past its end.
                const int r1 = std::min(r0 + 1, 63), g1 = std::min(g0 + 1, 63), b1 = std::min(b0 + 1, 63);
                const float dr = fr - r0, dg = fg - g0, db = fb - b0;
                float acc[3] = {0, 0, 0};
                // The bits of corner pick the lower or upper neighbour: bit 0 for red, bit 1 for
                // green, bit 2 for blue. Corner 5 reads (r1, g0, b1) with weight dr * (1 - dg) *
                // db. The eight weights add up to 1, so the sum stays in the range of the table's
                // bytes.
                for (int corner = 0; corner < 8; ++corner) {
                    const int r = corner & 1 ? r1 : r0, g = corner & 2 ? g1 : g0, b = corner & 4 ? b1 : b0;
                    const float wt =
                        (corner & 1 ? dr : 1 - dr) * (corner & 2 ? dg : 1 - dg) * (corner & 4 ? db : 1 - db);
                    const float* c = &cube[static_cast<std::size_t>((b * 64 + g) * 64 + r) * 3];
                    acc[0] += wt * c[0];
                    acc[1] += wt * c[1];
                    acc[2] += wt * c[2];
                }
                std::uint8_t* d = dst + i * 4;
                // The cast truncates, so adding 0.5 first rounds to the nearest level.
                d[0] = static_cast<std::uint8_t>(acc[2] + 0.5f);
                d[1] = static_cast<std::uint8_t>(acc[1] + 0.5f);
                d[2] = static_cast<std::uint8_t>(acc[0] + 0.5f);
                d[3] = 255;
            }
        });
        return platform::graphics::Image::adopt(w, h, std::move(out));
    }
};

// The look and the parameters are set once, outside the timed loop, so an iteration pays for the
// new source and the render.
void BM_ChainOurs(benchmark::State& state) {
    PEAllEditManager m;
    m.changeLookupImage(benchLook());
    benchConfigure(m, kChainWidth, kChainHeight);
    for (auto _ : state) {
        m.setEditingImage(benchPhoto()); // a new source: the upload is part of the work
        auto edited = m.getEditedImage();
        benchmark::DoNotOptimize(edited);
    }
}

// The cube is filled before the loop, so only the lookup is timed. This function is registered
// twice, as the peer of both the whole chain and the single lookup pass.
void BM_ChainCpuLut(benchmark::State& state) {
    const CpuLut lut(benchLook());
    for (auto _ : state)
        benchmark::DoNotOptimize(lut.apply(benchPhoto()));
}

void BM_LutOurs(benchmark::State& state) {
    auto filter = std::make_shared<gl::LookupFilter>();
    auto table = gl::StillImageSource::create(benchLook());
    // Input 1 of the filter is the table and input 0 the photo. The table's source is created once
    // and only processed again in the loop, while the photo gets a new source per iteration so
    // that its upload is timed.
    table->addTarget(filter, 1);
    for (auto _ : state) {
        auto photo = gl::StillImageSource::create(benchPhoto());
        photo->addTarget(filter, 0);
        // Asked for before either source is processed, because it concerns the coming frame, the
        // one read back below.
        filter->useNextFrameForImageCapture();
        table->processImage();
        photo->processImage();
        benchmark::DoNotOptimize(filter->imageFromCurrentFramebuffer());
    }
}

// ---- ImageMagick on the same work, its start-up (the same command on a 2 x 2 image)
// subtracted.
struct ConvertInputs {
    // Stays empty when convert is not found. main relies on that to decide whether there is a
    // directory to remove.
    std::filesystem::path dir;
    bool ok = false;
};

// Writes a binary PPM: a text header, then three bytes per pixel with red first. Alpha is dropped,
// and the blue-first pixels are swapped on the way out.
void writePpm(const std::filesystem::path& path, const ImagePtr& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image->pixelWidth() << " " << image->pixelHeight() << "\n255\n";
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const std::uint8_t* p = image->pixelAt(x, y);
            const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            out.write(rgb, 3);
        }
}

const ConvertInputs& convertInputs() {
    static const ConvertInputs inputs = [] {
        ConvertInputs in;
        // The shell's exit status tells whether convert is on the path. Leaving here keeps ok
        // false and creates no files.
        if (std::system("command -v convert >/dev/null 2>&1") != 0) return in;
        // The process id keeps the directories of runs going on at the same time apart.
        in.dir = std::filesystem::temp_directory_path() / ("filterbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(in.dir);
        writePpm(in.dir / "photo.ppm", benchPhoto());
        writePpm(in.dir / "tiny.ppm", filterref::photoLike(2, 2));
        // The look as a Hald table of level 8 (64 levels a channel, 512 x 512).
        auto look = benchLook();
        std::vector<std::uint8_t> hald(512 * 512 * 4);
        for (int i = 0; i < 64 * 64 * 64; ++i) {
            // Red runs fastest, then green, then blue, and 64 * 64 * 64 entries fill 512 x 512
            // exactly. Entry 41157 gives r=5, g=3, b=10, the same table pixel (133, 67) that
            // CpuLut reads for that colour.
            const int r = i % 64, g = (i / 64) % 64, b = i / 4096;
            const std::uint8_t* p = look->pixelAt((b % 8) * 64 + r, (b / 8) * 64 + g);
            std::uint8_t* d = &hald[static_cast<std::size_t>(i) * 4];
            // Copied without a swap, since writePpm does the reordering for all the files.
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            d[3] = 255;
        }
        writePpm(in.dir / "hald.ppm", platform::graphics::Image::create(512, 512, hald));
        // The composite curve as a 256 x 1 table.
        auto curve = *gl::ToneCurve::make({{0, 0}, {0.25, 0.2}, {0.5, 0.5}, {0.75, 0.82}, {1, 1}});
        auto t = curve.table();
        std::vector<std::uint8_t> row(256 * 4);
        for (int i = 0; i < 256; ++i) {
            // The same value in all three colours makes a grey ramp, so the one curve acts alike
            // on red, green and blue.
            row[static_cast<std::size_t>(i) * 4] = row[static_cast<std::size_t>(i) * 4 + 1] =
                row[static_cast<std::size_t>(i) * 4 + 2] = t[static_cast<std::size_t>(i)];
            row[static_cast<std::size_t>(i) * 4 + 3] = 255;
        }
        writePpm(in.dir / "curve.ppm", platform::graphics::Image::create(256, 1, row));
        // Set last, after all four writePpm calls.
        in.ok = true;
        return in;
    }();
    return inputs;
}

// Returns the wall time of one convert run in seconds, or -1 if the command fails. w and h must be
// the input's size, because the gradients are generated at that size and laid over it.
double runConvert(const std::string& input, int w, int h) {
    const auto& in = convertInputs();
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string d = in.dir.string() + "/";
    // The shell runs this string, hence the escaped parentheses. The black-white gradient serves
    // as the mask for the blurred clone: its black centre keeps the sharp picture and the blur
    // takes over towards the edges.
    const std::string cmd =
        "convert " + d + input + " " + d + "hald.ppm -hald-clut" +
        " -modulate 104,120,103 -brightness-contrast 4x10 -sharpen 0x1 " + d + "curve.ppm -clut" +
        " \\( -size " + size + " radial-gradient:white-gray40 \\) -compose multiply -composite" +
        " \\( +clone -blur 0x70 \\) \\( -size " + size +
        " radial-gradient:black-white \\) -compose over -composite" + " \\( -size " + size +
        " radial-gradient:white-gray60 \\) -compose multiply -composite " + d + "out.ppm";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

void BM_ChainConvert(benchmark::State& state) {
    // Must come before runConvert, whose paths are only valid once the input files exist.
    if (!convertInputs().ok) {
        state.SkipWithError("ImageMagick convert is not installed");
        return;
    }
    for (auto _ : state) {
        // Start-up is measured again in each iteration, next to the full run, so both see similar
        // machine load.
        const double startup = runConvert("tiny.ppm", 2, 2);
        const double full = runConvert("photo.ppm", kChainWidth, kChainHeight);
        if (startup < 0 || full < 0) {
            state.SkipWithError("convert failed");
            return;
        }
        // Clamped at zero because noise could make the small run the slower one. A start-up of 0.2
        // s and a full run of 5.0 s report 4.8 s.
        state.SetIterationTime(std::max(0.0, full - startup));
    }
}

void previewChange(benchmark::State& state, int photoSide, int previewSide) {
    auto photo = filterref::photoLike(photoSide, photoSide);
    PEAllEditManager m;
    m.setEditingImage(photo);
    m.changeLookupImage(benchLook());
    // The frame is in points and the scale below is 2, so a previewSide of 750 makes a view of 375
    // points, 750 pixels a side.
    auto view = gl::FilterImageView::create({{0, 0}, {previewSide / 2.0, previewSide / 2.0}});
    view->contentScaleFactor = 2;
    m.setGpuImageView(view);
    benchConfigure(m, photoSide, photoSide);
    // Renders and settles one frame before the loop, which keeps first-time work out of the
    // timings.
    m.applyAllFiltersToEditingImage();
    platform::foundation::dispatch::settle();
    float brightness = 0.0f;
    auto params = benchParams(photoSide, photoSide);
    for (auto _ : state) {
        // Climbs in steps of 0.01 until it is past 0.1, then returns to 0, so two iterations in a
        // row never send the same value.
        brightness = brightness > 0.1f ? 0.0f : brightness + 0.01f;
        params.setTuneValue(tintora::TuneKindBrightness, brightness);
        m.apply(params);
        platform::foundation::dispatch::settle(); // the frame reaches the view
    }
    state.counters["frames"] = view->shownFrameCount();
}

void BM_PreviewPhone(benchmark::State& state) {
    previewChange(state, 2048, 750);
}

void BM_PreviewNotch(benchmark::State& state) {
    previewChange(state, 2048, 1170);
}

void BM_Thumbnails(benchmark::State& state) {
    auto& catalogue = tintora::VRNFilterManager::sharedInstance();
    catalogue.setOriginalImage(filterref::photoLike(200, 150));
    std::vector<ImagePtr> looks;
    // Decoding is done ahead of the timed loop. Filter f is stored at looks[f - 1], and a failed
    // decode still adds a null entry so that the later indices keep matching.
    for (int f = 1; f < 16; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "lookup%02d", f);
        auto decoded = platform::graphics::ImageCodec::decodeFile(
            platform::foundation::Bundle::main().pathForResource(name, "png", "content/filters/0"));
        looks.push_back(decoded ? decoded.image : nullptr);
    }
    for (auto _ : state) {
        // Starting and joining the four threads is part of the measured time.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Deals out the filters in steps of four: thread 0 takes 1, 5, 9, 13 and thread 3
                // takes 4, 8, 12. No index is handled twice, and looks is only read.
                for (int f = 1 + t; f < 16; f += 4)
                    benchmark::DoNotOptimize(
                        catalogue.getThumbnailForFilterIndex(f, 0, looks[static_cast<std::size_t>(f - 1)]));
            });
        // The joins must finish before the vector goes out of scope, since destroying a joinable
        // std::thread ends the program.
        for (auto& th : threads)
            th.join();
    }
}

BENCHMARK(BM_ChainOurs)
    ->Name("photo_chain_2048x1536/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// UseManualTime makes the library use the value from SetIterationTime. Iterations(1) stops it from
// repeating the two convert runs to fill its minimum time; the three repetitions supply the
// spread.
BENCHMARK(BM_ChainConvert)
    ->Name("photo_chain_2048x1536/peer-imagemagick")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChainCpuLut)
    ->Name("photo_chain_2048x1536/peer-cpu-lut-all-threads")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LutOurs)
    ->Name("lut_2048x1536/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChainCpuLut)
    ->Name("lut_2048x1536/peer-cpu-all-threads")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewPhone)
    ->Name("preview_parameter_change/phone-750/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewNotch)
    ->Name("preview_parameter_change/notch-1170/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Thumbnails)
    ->Name("thumbnails_15_four_threads/ours")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Threads of this process whose name starts with `prefix` (the software GL driver names its
// rasteriser threads "llvmpipe-<n>").
int benchThreadsNamed(const std::string& prefix) {
    // Linux lists a directory per thread here, with the thread's name in its comm file. A thread
    // that ends during the scan fails the read and is not counted.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

// ru_maxrss is a high-water mark, in kilobytes on Linux, and never goes down. Earlier work in the
// same process would hide later growth, which is why the probes get a process of their own.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a fresh process: the peak growth of one full-size render or one preview run.
int memoryProbe(const std::string& what) {
    const auto& photo = benchPhoto();
    PEAllEditManager m;
    m.changeLookupImage(benchLook());
    benchConfigure(m, kChainWidth, kChainHeight);
    (void)gl::FilterContext::shared().isAvailable();
    auto view = gl::FilterImageView::create({{0, 0}, {375, 375}});
    view->contentScaleFactor = 2;
    if (what == "preview") m.setGpuImageView(view);
    // The photo, look, GL context and view exist by now, so the difference covers only what
    // setting the source and rendering add. The view is created in both modes to keep the
    // baselines alike.
    const long before = peakKilobytes();
    m.setEditingImage(photo);
    if (what == "preview") {
        m.applyAllFiltersToEditingImage();
        platform::foundation::dispatch::settle();
    } else {
        benchmark::DoNotOptimize(m.getEditedImage());
    }
    // Prints megabytes: a growth of 51200 KB comes out as 50.0. The parent reads a single line, so
    // nothing else may be printed to stdout before it.
    std::printf("%.1f\n", (peakKilobytes() - before) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Has to be the first step: a child that went on to the loop below would start probes of its
    // own.
    if (argc == 3 && std::string(argv[1]) == "--memory-probe") return memoryProbe(argv[2]);
    for (const char* what : {"full", "preview"}) {
        // Uses this process's id rather than /proc/self, which inside the popen shell would name
        // the shell's own executable.
        const std::string cmd = "'/proc/" + std::to_string(::getpid()) + "/exe' --memory-probe " + what;
        if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
            char line[64] = {0};
            const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
            ::pclose(pipe);
            // The text from the child still ends in its newline, so the format has none. A child
            // that printed nothing is passed over.
            if (read) std::printf("memory: %s render of 2048x1536 grows the peak by %s", what, line);
        }
    }
    // The GL driver rasterises on the same cores as the CPU peers: both thread counts.
    (void)gl::FilterContext::shared().isAvailable();
    // The rasteriser's threads can only be counted once the driver is up, hence the isAvailable
    // call before this. The count is 0 with a driver that names its threads differently.
    std::printf("threads: GL rasteriser %d, CPU peer %d, cores %u\n", benchThreadsNamed("llvmpipe"),
                platform::graphics::ImageUtils::maxThreads(), std::thread::hardware_concurrency());
    // Pushes the buffered lines out ahead of the benchmark library's own report.
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks, which still need the input files.
    if (!convertInputs().dir.empty()) std::filesystem::remove_all(convertInputs().dir);
    return 0;
}
