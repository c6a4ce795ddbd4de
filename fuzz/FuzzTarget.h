#pragma once
// One fuzz target per entry point that reads outside bytes. Each target file is built two
// ways: with libFuzzer (scripts/fuzz, clang, ASan+UBSan), where TINTORA_FUZZ_TARGET becomes
// LLVMFuzzerTestOneInput; and into the ordinary test suite (TINTORA_FUZZ_REPLAY), where it
// becomes a registered function that replays the target's corpus and every input that
// once crashed it (fuzz/regressions/<target>/).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace fuzzing {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct RegisteredTarget {
    const char* name;
    Entry entry;
};

inline std::vector<RegisteredTarget>& registeredTargets() {
    static std::vector<RegisteredTarget> targets;
    return targets;
}

inline bool registerTarget(const char* name, Entry entry) {
    registeredTargets().push_back({name, entry});
    return true;
}

// A broken promise of the code under test (not a refused input): stop here so the fuzzer
// keeps the input and the replay fails.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// A private folder for targets that work on files (the store, archives, snapshots), in
// memory where the system offers it. Made once per process.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::exists("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto dir = base / ("tintora-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return dir;
    }();
    return folder;
}

} // namespace fuzzing

#ifdef TINTORA_FUZZ_REPLAY
#define TINTORA_FUZZ_TARGET(name)                                                                            \
    static int fuzzTarget_##name(const std::uint8_t* data, std::size_t size);                                \
    [[maybe_unused]] static const bool fuzzRegistered_##name =                                               \
        fuzzing::registerTarget(#name, fuzzTarget_##name);                                                   \
    static int fuzzTarget_##name(const std::uint8_t* data, std::size_t size)
#else
#define TINTORA_FUZZ_TARGET(name)                                                                            \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#endif
