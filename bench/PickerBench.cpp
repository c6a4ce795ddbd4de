// Opening the photo picker on a library with very large photos: the time from the tap to
// the picker's first frame, the longest turn of the main run loop while the thumbnails
// load (the time the app cannot answer a touch), and the time until every visible cell has
// its thumbnail, with one and with three 12000 x 9000 photos against the same number of
// small photos. Goal: the first frame within 1.2x of the small-photo time and no turn over
// 50 ms. And the first page of a 2,000-photo library, in albums or filed by date, read cold.
//
// The photos are made once and kept in /tmp/tintora-picker-bench (the large one takes a
// few seconds to encode).

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/screens/PhotoPickerCell.h"
#include "platform/photos/screens/PhotoPickerViewController.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace graphics = platform::graphics;
namespace photos = platform::photos;
namespace ui = platform::ui;
using PickerClock = std::chrono::steady_clock;

const fs::path kPickerBenchRoot = fs::temp_directory_path() / "tintora-picker-bench";

// A photo-like gradient, so the PNG is neither trivial to inflate nor to average.
graphics::ImagePtr pickerBenchPhoto(int w, int h) {
    auto pixels = graphics::Image::allocatePixels(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels.get() + std::size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = std::uint8_t((x * 7 + y) >> 4);
            row[x * 4 + 1] = std::uint8_t((y * 5 + x) >> 5);
            row[x * 4 + 2] = std::uint8_t((x ^ y) >> 3);
            row[x * 4 + 3] = 255;
        }
    }
    return graphics::Image::adopt(w, h, std::move(pixels));
}

fs::path pickerBenchSource(bool large) {
    const fs::path file = kPickerBenchRoot / (large ? "large-12000x9000.png" : "small-1200x900.png");
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    fs::create_directories(kPickerBenchRoot, ec);
    auto bytes =
        graphics::ImageCodec::pngData(large ? pickerBenchPhoto(12000, 9000) : pickerBenchPhoto(1200, 900));
    std::string error;
    graphics::ImageCodec::writeFileAtomically(file.string(), bytes, error);
    return file;
}

// A library folder holding `count` photos of one kind.
fs::path pickerBenchLibrary(int count, bool large) {
    const fs::path source = pickerBenchSource(large);
    const fs::path dir = kPickerBenchRoot / ((large ? "large-" : "small-") + std::to_string(count));
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (int i = 0; i < count; ++i) {
        const fs::path target = dir / ("photo-" + std::to_string(i) + ".png");
        if (fs::exists(target, ec)) continue;
        fs::create_hard_link(source, target, ec);
        if (ec) fs::copy_file(source, target, ec);
    }
    return dir;
}

bool allVisibleCellsHaveThumbnails(photos::PhotoPickerViewController& picker) {
    auto grid = picker.gridView();
    if (!grid) return false;
    auto visible = grid->indexPathsForVisibleItems();
    if (visible.empty()) return false;
    for (const auto& ip : visible) {
        auto cell = std::dynamic_pointer_cast<photos::PhotoPickerCell>(grid->cellForItemAtIndexPath(ip));
        if (!cell || !cell->thumbnailView() || !cell->thumbnailView()->image()) return false;
    }
    return true;
}

double millisecondsSince(PickerClock::time_point start) {
    return std::chrono::duration<double, std::milli>(PickerClock::now() - start).count();
}

// Runs the main loop's turns, as the app would, until every visible cell shows its thumbnail (or two
// minutes have passed since `tap`); answers the longest turn in milliseconds.
double turnUntilThumbnails(ui::Window& window, photos::PhotoPickerViewController& picker,
                           PickerClock::time_point tap) {
    auto& loop = platform::foundation::RunLoop::main();
    double longestTurn = 0;
    while (!allVisibleCellsHaveThumbnails(picker) && millisecondsSince(tap) < 120'000) {
        const auto turn = PickerClock::now();
        loop.runDue();
        window.layoutIfNeededRecursive();
        window.renderDirty();
        longestTurn = std::max(longestTurn, millisecondsSince(turn));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longestTurn;
}

void BM_PickerOpen(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool large = state.range(1) != 0;
    const fs::path library = pickerBenchLibrary(count, large);

    ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    auto& loop = platform::foundation::RunLoop::main();
    loop.useRealClock();
    photos::PhotoLibrary::shared().setRootPath(library);
    auto window = ui::Window::create();
    auto root = ui::make<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->renderDirty();

    double firstFrame = 0, longestTurn = 0, thumbnails = 0;
    for (auto _ : state) {
        const auto tap = PickerClock::now();
        auto picker = photos::PhotoPickerViewController::create({photos::PickerFilter::Images, 1});
        root->presentViewController(picker, false);
        window->layoutIfNeededRecursive();
        window->renderDirty();
        firstFrame = millisecondsSince(tap);

        longestTurn = turnUntilThumbnails(*window, *picker, tap);
        thumbnails = millisecondsSince(tap);
        picker->dismissViewController(false);
        loop.runDue();
    }
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["thumbnails_ms"] = thumbnails;
}
// {photos in the library, 1 for 12000 x 9000 photos / 0 for 1200 x 900 ones}
BENCHMARK(BM_PickerOpen)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 2,000 photos (320 x 240 JPEGs) as a library holds them: in 20 album folders, or filed by
// date as import tools do (YYYY/MM/DD, ten photos a day).
fs::path pickerBenchTwoThousand(bool byDate) {
    const fs::path dir = kPickerBenchRoot / (byDate ? "two-thousand-by-date" : "two-thousand-in-albums");
    const fs::path last = byDate ? dir / "2024" / "10" / "10" / "p9.jpg" : dir / "Album 19" / "p99.jpg";
    std::error_code ec;
    if (fs::exists(last, ec)) return dir;
    const auto bytes = graphics::ImageCodec::jpegData(pickerBenchPhoto(320, 240), 0.85);
    std::vector<fs::path> files;
    if (byDate) {
        auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        for (int year = 2023; year <= 2024; ++year)
            for (int month = 1; month <= 10; ++month)
                for (int day = 1; day <= 10; ++day)
                    for (int p = 0; p < 10; ++p)
                        files.push_back(dir / std::to_string(year) / two(month) / two(day) /
                                        ("p" + std::to_string(p) + ".jpg"));
    } else {
        for (int a = 0; a < 20; ++a)
            for (int p = 0; p < 100; ++p)
                files.push_back(dir / ("Album " + std::to_string(a)) / ("p" + std::to_string(p) + ".jpg"));
    }
    for (const auto& file : files) {
        fs::create_directories(file.parent_path(), ec);
        std::string error;
        graphics::ImageCodec::writeFileAtomically(file.string(), bytes, error);
    }
    return dir;
}

// The same photos filed by date in a second folder, so that a case of the same run reads
// them cold too.
fs::path pickerBenchTwoThousandCopy() {
    const fs::path source = pickerBenchTwoThousand(true);
    const fs::path dir = kPickerBenchRoot / "two-thousand-by-date-copy";
    std::error_code ec;
    if (!fs::exists(dir, ec)) fs::copy(source, dir, fs::copy_options::recursive, ec);
    return dir;
}

// The picker's first page on a library not read before (as at the first pick after launch):
// from the tap until every visible cell has its thumbnail, the folder's scan included.
// {0: 20 albums / 1: filed by date, 0: read at the tap / 1: read in the background before it,
// as the app does while it starts}. One cold run per case: run the program again to repeat.
void BM_PickerFirstPageTwoThousand(benchmark::State& state) {
    const bool byDate = state.range(0) != 0;
    const bool readBefore = state.range(1) != 0;
    const fs::path library =
        byDate && readBefore ? pickerBenchTwoThousandCopy() : pickerBenchTwoThousand(byDate);

    ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    auto& loop = platform::foundation::RunLoop::main();
    loop.useRealClock();
    photos::PhotoLibrary::shared().setRootPath(library);
    auto window = ui::Window::create();
    auto root = ui::make<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->renderDirty();
    if (readBefore) {
        photos::PhotoLibrary::shared().scanInBackground();
        platform::foundation::dispatch::waitForBackgroundWork();
    }

    double firstFrame = 0, longestTurn = 0, firstPage = 0, listed = 0;
    for (auto _ : state) {
        const auto tap = PickerClock::now();
        auto picker = photos::PhotoPickerViewController::create({photos::PickerFilter::Images, 1});
        root->presentViewController(picker, false);
        window->layoutIfNeededRecursive();
        window->renderDirty();
        firstFrame = millisecondsSince(tap);
        listed = picker->gridView() ? picker->gridView()->numberOfItemsInSection(0) : 0;
        // An empty page (a library whose photos are not found) is done at its first frame.
        longestTurn = listed > 0 ? turnUntilThumbnails(*window, *picker, tap) : 0;
        firstPage = millisecondsSince(tap);
        picker->dismissViewController(false);
        loop.runDue();
    }
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["first_page_ms"] = firstPage;
    state.counters["photos_listed"] = listed;
}
BENCHMARK(BM_PickerFirstPageTwoThousand)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
