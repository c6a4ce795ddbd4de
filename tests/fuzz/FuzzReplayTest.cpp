// Replays every fuzz target's seed corpus and every input that once crashed it. A past
// crash that comes back aborts (or trips a check) here, in the ordinary build.

#include "fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sorting makes the order of the tests independent of the order in which targets were registered.
std::vector<std::string> replayTargetNames() {
    std::vector<std::string> names;
    for (const auto& t : fuzzing::registeredTargets())
        names.push_back(t.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Lists the regular files directly inside the folder, skipping dot files. The result is sorted
// because directory iteration has no fixed order.
std::vector<fs::path> replayInputs(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A missing folder gives an empty list and no error, so a target with no past crashes needs no
    // regressions folder.
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().filename().string().front() != '.')
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplayTest, CorpusAndPastCrashesRunClean) {
    const auto& targets = fuzzing::registeredTargets();
    auto it =
        std::find_if(targets.begin(), targets.end(), [](const auto& t) { return GetParam() == t.name; });
    ASSERT_NE(it, targets.end());
    const fs::path root(TINTORA_FUZZ_DIR);
    auto corpus = replayInputs(root / "corpus" / GetParam());
    // An empty corpus fails the test but does not end it, so the past crashes are still replayed.
    // An empty regressions list is accepted.
    EXPECT_FALSE(corpus.empty()) << "every target has a seed corpus";
    auto inputs = corpus;
    auto regressions = replayInputs(root / "regressions" / GetParam());
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // An empty file is passed on as size 0, where the data pointer may be null, so an entry
        // must check the size before reading.
        EXPECT_EQ(0, it->entry(bytes.data(), bytes.size()));
    }
}

// The target's name becomes the test's name unchanged, so it must be unique and keep to the
// letters, digits and underscores GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(replayTargetNames()),
                         [](const auto& info) { return info.param; });

// Every folder of past crashes belongs to a target that still exists.
TEST(FuzzReplayFolders, NameExistingTargets) {
    auto names = replayTargetNames();
    std::error_code ec;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(TINTORA_FUZZ_DIR) / kind;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            // Loose files beside the target folders are ignored; only a folder's name has to match
            // a target.
            if (!entry.is_directory(ec)) continue;
            EXPECT_TRUE(std::count(names.begin(), names.end(), entry.path().filename().string()))
                << entry.path() << " names no fuzz target";
        }
    }
}

} // namespace
