// The project store at the app's sizes: saving a batch of project records, listing them
// newest first, and the cold path of opening the store to find one project.
#include "projects/model/CoreDataModels.h"

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace platform::store;
using platform::foundation::Array;
using platform::foundation::Date;
using platform::foundation::Dictionary;
using platform::foundation::Value;
namespace fs = std::filesystem;

// Shared by the filling loop, the count check and the guid lookup. The benchmark names spell out
// 200, so a new value means renaming them too.
constexpr int kProjects = 200;

// The app's own model, so the benchmark measures the tables the app really has.
std::shared_ptr<ManagedObjectModel> projectModel() {
    return tintora::CoreDataModels::makeModel();
}

// The same index gives the same guid, so a lookup can rebuild one without keeping a list. The
// prefix is 24 characters and the number is zero-padded to 12 hex digits: 36 plus the terminator,
// within the 40 bytes.
std::string guidFor(int i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "6F9619FF-8B86-D011-B42D-%012X", i);
    return buf;
}

// Only fills the context; the caller has to save it.
void insertProjects(ManagedObjectContext& context) {
    Array cells;
    for (int c = 0; c < 4; ++c)
        cells.push_back(
            Dictionary{{"frame", "{{0, 0}, {160, 160}}"}, {"zoomScale", 1.5}, {"offset", "{12, 40}"}});
    for (int i = 0; i < kProjects; ++i) {
        // Indices 0, 3, ... 198 give 67 collages, leaving 133 plain projects.
        bool collage = i % 3 == 0;
        // 7919 shares no factor with 200, so the creation dates are 200 distinct minutes out of
        // insertion order (i = 1 gives minute 119, i = 2 minute 38), which leaves the sorted fetch
        // real work to do.
        auto object = context.insertNewObject(collage ? "CollageDTO" : "ProjectDTO",
                                              {{"guid", guidFor(i)},
                                               {"projectType", collage ? 1 : 2},
                                               {"creationDate", Date{1.7e9 + (i * 7919 % kProjects) * 60.0}},
                                               {"filterIndex", i % 12},
                                               {"strCanvasFrame", "{{0, 44}, {375, 500}}"},
                                               {"flPadding", 8.5}});
        if (collage)
            object->setValues({{"layoutNo", i % 20}, {"layoutInfo", Value(cells)}, {"borderWidth", 2.0}});
    }
}

// `dir` must stay declared before `path`, whose initialiser reads it. The process id keeps
// parallel runs apart, but two instances in one process would share a folder.
struct TempStore {
    fs::path dir = fs::temp_directory_path() / ("store-bench-" + std::to_string(::getpid()));
    fs::path path = dir / (std::string(tintora::CoreDataModels::kName) + ".sqlite");
    TempStore() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempStore() { fs::remove_all(dir); }
    void fill() {
        auto context = ManagedObjectContext::open(projectModel(), path);
        insertProjects(*context);
        context->save();
    }
};

void BM_InsertAndSave200Projects(benchmark::State& state) {
    TempStore temp;
    for (auto _ : state) {
        state.PauseTiming();
        // The database goes together with its SQLite side files, so each iteration starts from an
        // empty store. Removing a file that does not exist is no error here.
        fs::remove(temp.path);
        fs::remove(fs::path(temp.path.string() + "-wal"));
        fs::remove(fs::path(temp.path.string() + "-shm"));
        auto context = ManagedObjectContext::open(projectModel(), temp.path);
        state.ResumeTiming();
        insertProjects(*context);
        if (!context->save()) state.SkipWithError("save failed");
        state.PauseTiming();
        // Released while the clock is stopped, so teardown is not counted and the old context is
        // gone before its files are removed.
        context.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAndSave200Projects)->Unit(benchmark::kMillisecond);

void BM_FetchAll200ProjectsByDate(benchmark::State& state) {
    TempStore temp;
    temp.fill();
    auto context = ManagedObjectContext::open(projectModel(), temp.path);
    FetchRequest request("ProjectDTO");
    request.sortBy("creationDate", false);
    for (auto _ : state) {
        // The objects are released each time, so every fetch builds them from the rows.
        auto projects = context->fetch(request);
        // Collages have to come back from the "ProjectDTO" request too, or the count would be 133.
        if (projects.size() != kProjects) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(projects.data());
    }
}
BENCHMARK(BM_FetchAll200ProjectsByDate)->Unit(benchmark::kMillisecond);

void BM_OpenStoreAndFetchOneByGuid(benchmark::State& state) {
    TempStore temp;
    temp.fill();
    // Index 100 is not a multiple of 3, so this is a plain project; its guid ends in 64, hex for
    // 100.
    const std::string guid = guidFor(kProjects / 2);
    for (auto _ : state) {
        // Opened inside the timed loop, so each pass pays for opening and closing the store as
        // well as for the lookup.
        auto context = ManagedObjectContext::open(projectModel(), temp.path);
        auto project = context->fetchByGuid("ProjectDTO", guid);
        if (!project) state.SkipWithError("not found");
        benchmark::DoNotOptimize(project.get());
    }
}
BENCHMARK(BM_OpenStoreAndFetchOneByGuid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
