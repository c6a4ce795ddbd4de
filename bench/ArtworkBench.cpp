// The home screen's images loaded by name on a cold start (empty image cache) at scale 3:
// the shipped SVG icons rendered on load plus the 3x photos, next to the same images
// pre-rendered as PNG files at 3x. The difference is what vector icons add to the launch.

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"
#include "ui/ImageEffects.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::foundation::Bundle;
using tintora::ImageEffects;

// What the home screen asks for: the three tool tiles, the five quick tools, the gallery's
// kind badges and placeholders.
const std::vector<std::string> kArtworkHomeImages = {"home_selective_color", "home_photo_editor",
                                                     "home_collage",         "double_exposure",
                                                     "split_color",          "photo_pop",
                                                     "background_blur",      "colorize",
                                                     "ALL_project_tintora",  "ALL_project_photoedit",
                                                     "ALL_project_collage",  "ALL_project_paceholder",
                                                     "PlaceholderImage"};

constexpr double kArtworkScale = 3;

// A bundle holding every home image as a PNG at 3x: the shipped bitmaps, and the vector
// sources rendered once; removed when the program ends.
struct PrerenderedArtwork {
    fs::path dir;
    ~PrerenderedArtwork() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& prerenderedBundle() {
    static const PrerenderedArtwork holder{[] {
        fs::path d = fs::temp_directory_path() / ("tintora-artwork-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (const auto& name : kArtworkHomeImages) {
            // Bitmaps that ship as they are are copied byte for byte; only vector sources
            // are pre-rendered.
            const std::string shipped = Bundle::main().pathForResource(name + "@3x", "png");
            if (!shipped.empty()) {
                fs::copy_file(shipped, d / (name + "@3x.png"), fs::copy_options::overwrite_existing);
                continue;
            }
            auto image = ImageEffects::imageWithName(name, Bundle::main(), kArtworkScale);
            if (!image) continue;
            std::string error;
            platform::graphics::ImageCodec::writeFileAtomically(
                (d / (name + "@3x.png")).string(), platform::graphics::ImageCodec::pngData(image), error);
        }
        return d;
    }()};
    return holder.dir;
}

const std::vector<std::string> kArtworkHomeIcons = {"ALL_project_tintora", "ALL_project_photoedit",
                                                    "ALL_project_collage", "ALL_project_paceholder",
                                                    "PlaceholderImage"};

void loadImages(benchmark::State& state, const Bundle& bundle, const std::vector<std::string>& names) {
    for (auto _ : state) {
        ImageEffects::clearImageCache();
        int loaded = 0;
        for (const auto& name : names)
            loaded += ImageEffects::imageWithName(name, bundle, kArtworkScale) != nullptr;
        benchmark::DoNotOptimize(loaded);
        if (loaded != int(names.size())) state.SkipWithError("an image is missing");
    }
}

void BM_HomeImagesShipped(benchmark::State& state) {
    loadImages(state, Bundle::main(), kArtworkHomeImages);
}

void BM_HomeImagesPrerendered(benchmark::State& state) {
    auto bundle = Bundle::withPath(prerenderedBundle());
    loadImages(state, *bundle, kArtworkHomeImages);
}

// The vector icons alone: the part of the difference SVG rendering accounts for.
void BM_HomeIconsShipped(benchmark::State& state) {
    loadImages(state, Bundle::main(), kArtworkHomeIcons);
}

void BM_HomeIconsPrerendered(benchmark::State& state) {
    auto bundle = Bundle::withPath(prerenderedBundle());
    loadImages(state, *bundle, kArtworkHomeIcons);
}

BENCHMARK(BM_HomeImagesShipped)->Name("home_images_scale3_cold/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeImagesPrerendered)
    ->Name("home_images_scale3_cold/peer-prerendered-png")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeIconsShipped)->Name("home_icons_scale3_cold/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeIconsPrerendered)
    ->Name("home_icons_scale3_cold/peer-prerendered-png")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
