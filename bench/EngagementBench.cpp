// Engagement paths on the main thread: one analytics event with three attributes through
// EventTracker (beside its peer: the same line formatted with nlohmann-json and appended
// with fwrite + fflush), and a 200-app store lookup answer parsed into records, then the
// "More Apps" table's first layout and draw at 3x.

#include "engagement/EventTracker.h"
#include "engagement/MoreAppsViewController.h"
#include "engagement/StoreAppsLookup.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/StoreLookup.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// The process id in the name keeps two runs started at the same time out of each other's files. A
// folder that already exists is accepted as it is, and each caller deletes it when its loop is
// done.
fs::path benchFolder(const char* name) {
    fs::path dir =
        fs::temp_directory_path() / (std::string("tintora-bench-") + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Built once before the cases run, so the timed loop pays only for reading these pairs.
const Dictionary kAttributes{
    {"TYPE", Value("TINTORA")}, {"PLACEMENT", Value("TOP_BAR")}, {"NEW", Value("YES")}};

void BM_TagEvent_ours(benchmark::State& state) {
    const fs::path dir = benchFolder("events");
    // The root moves to the temporary folder before the sink is configured, and both steps stay
    // outside the timed loop.
    platform::foundation::Sandbox::setRoot(dir);
    platform::foundation::log::setLevel(platform::foundation::log::Level::Warning);
    platform::services::AnalyticsSink::shared().configure("GoogleService-Info-Prod.plist");
    for (auto _ : state)
        tintora::EventTracker::tagEvent("SAVE_CLICKED", kAttributes);
    // Teardown goes from the sink to the root to the folder: the folder is deleted only once the
    // root no longer points at it, so later cases do not inherit a root that is gone.
    platform::services::AnalyticsSink::shared().clear();
    platform::foundation::Sandbox::setRoot({});
    fs::remove_all(dir);
}
BENCHMARK(BM_TagEvent_ours)->Name("TagEvent3Attributes/ours")->Unit(benchmark::kMicrosecond);

void BM_TagEvent_peer(benchmark::State& state) {
    const fs::path dir = benchFolder("peer");
    std::FILE* out = std::fopen((dir / "events.jsonl").c_str(), "a");
    for (auto _ : state) {
        // nlohmann-json turns a braced list of string-keyed pairs into an object, so "attributes"
        // nests as one. The time is a constant, which makes every iteration format the same line.
        nlohmann::json line{{"name", "SAVE_CLICKED"},
                            {"attributes", {{"TYPE", "TINTORA"}, {"PLACEMENT", "TOP_BAR"}, {"NEW", "YES"}}},
                            {"time", 1.8e9}};
        const std::string text = line.dump() + "\n";
        std::fwrite(text.data(), 1, text.size(), out);
        // Without the flush, stdio would gather lines in its buffer and most iterations would cost
        // just a memory copy. It hands the line to the system but does not force it to disk.
        std::fflush(out);
    }
    std::fclose(out);
    fs::remove_all(dir);
}
BENCHMARK(BM_TagEvent_peer)->Name("TagEvent3Attributes/peer-nlohmann-fwrite")->Unit(benchmark::kMicrosecond);

// Puts one artist entry before the apps, so 200 apps give 201 results; BM_LookupCollect relies on
// that order. Track ids differ by index, which makes each app distinct.
std::string lookupAnswer(int apps) {
    nlohmann::json results = nlohmann::json::array();
    results.push_back({{"wrapperType", "artist"}, {"artistName", "The Maker"}, {"artistId", 1000000000}});
    for (int i = 0; i < apps; ++i)
        results.push_back({{"wrapperType", "software"},
                           {"kind", "software"},
                           {"trackId", 2000000000 + i},
                           {"trackName", "App number " + std::to_string(i)},
                           {"bundleId", "example.app" + std::to_string(i)},
                           {"averageUserRating", 1.5 + (i % 7) * 0.5},
                           {"userRatingCount", 900 + i * 37},
                           {"minimumOsVersion", "14.0"},
                           {"features", {"iosUniversal"}},
                           {"screenshotUrls", {"https://content.newtintora.example/MoreApps/s.png"}},
                           {"artworkUrl100", ""}});
    return nlohmann::json{{"resultCount", apps + 1}, {"results", results}}.dump();
}

// How far each case goes: the answer parsed into records, the table laid out, the window drawn.
enum class LookupStage { Parse, Layout, Draw };

// Stages are cumulative and every iteration starts again from the text, so the draw's own cost is
// the Draw time minus the Layout time. The answer is built once, outside the timing.
void lookupToStage(benchmark::State& state, LookupStage stage) {
    platform::ui::DeviceProfile::setCurrent(platform::ui::DeviceProfile::notch());
    platform::foundation::log::setLevel(platform::foundation::log::Level::Warning);
    const std::string body = lookupAnswer(200);
    for (auto _ : state) {
        auto results = platform::services::StoreLookup::parseResults(body);
        auto collected = tintora::StoreAppsLookup::collect(*results, std::nullopt);
        if (stage == LookupStage::Parse) {
            benchmark::DoNotOptimize(collected);
            continue;
        }
        auto window = platform::ui::Window::create();
        auto screen = platform::ui::make<tintora::MoreAppsViewController>();
        // The records go in before the screen joins a window, so the first layout already has the
        // rows to lay out.
        screen->appsArray = std::move(collected.apps);
        window->setRootViewController(platform::ui::NavigationController::create(screen));
        window->makeKeyAndVisible();
        window->layoutIfNeededRecursive();
        if (stage == LookupStage::Draw) benchmark::DoNotOptimize(window->renderImage());
    }
}

void BM_LookupToFirstDraw(benchmark::State& state) {
    lookupToStage(state, LookupStage::Draw);
}
// Five repetitions are summarised as mean, median and spread instead of being listed one by one.
BENCHMARK(BM_LookupToFirstDraw)
    ->Name("Lookup200ToFirstDraw3x")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The two parts before the draw, to tell the app's share from the renderer's.
void BM_LookupParse(benchmark::State& state) {
    lookupToStage(state, LookupStage::Parse);
}
BENCHMARK(BM_LookupParse)
    ->Name("Lookup200ToFirstDraw3x/parse")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LookupLayout(benchmark::State& state) {
    lookupToStage(state, LookupStage::Layout);
}
BENCHMARK(BM_LookupLayout)
    ->Name("Lookup200ToFirstDraw3x/parse-and-layout")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The answer's results made into the list (duplicates dropped) for large answers: parsed once
// outside the timing, each app twice (every result repeated later in the answer).
void BM_LookupCollect(benchmark::State& state) {
    const int apps = static_cast<int>(state.range(0));
    auto results = platform::services::StoreLookup::parseResults(lookupAnswer(apps));
    // The return matters as much as the error, since the code below dereferences the results.
    if (!results) {
        state.SkipWithError("the answer does not parse");
        return;
    }
    // A separate copy is needed because a vector cannot insert a range of its own elements:
    // growing it would invalidate the source iterators.
    const auto once = *results;
    // Starts at the second entry so that the artist is not repeated. With 25000 apps the list
    // becomes 1 + 25000 + 25000 = 50001 entries, from which 25000 apps must come back.
    results->insert(results->end(), once.begin() + 1, once.end());
    for (auto _ : state) {
        auto collected = tintora::StoreAppsLookup::collect(*results, std::nullopt);
        if (collected.apps.size() != static_cast<std::size_t>(apps)) {
            state.SkipWithError("duplicates were kept or apps lost");
            return;
        }
        benchmark::DoNotOptimize(collected);
    }
}
// The sizes are a factor of four apart, so linear work shows as about four times the time and
// quadratic work as about sixteen.
BENCHMARK(BM_LookupCollect)->Name("LookupCollect")->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
