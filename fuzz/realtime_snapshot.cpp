// The realtime database's bundled snapshot and its offline cache: one JSON document each,
// read from a file that another version of the app, a crash or a full disk may have left
// broken.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/services/DatabaseCache.h"
#include "platform/services/DatabasePath.h"

using namespace platform::services;

TINTORA_FUZZ_TARGET(realtime_snapshot) {
    fuzzing::quietLog();
    auto file = fuzzing::scratchFolder() / "RealtimeDatabase.json";
    platform::foundation::Sandbox::writeFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(data), size));
    BundledSnapshotBackend backend(file);
    fuzzing::require(backend.loadedSuccessfully() || !backend.loadError().empty(),
                     "a snapshot that is not loaded says why");
    // The nodes the app reads at start-up, a nested one and the root.
    for (const char* path : {"", "BaseURL", "Shop/content", "Inspiration", "Colorization/pingURL", "AiArt",
                             "MoreApps/0", "a/b/c/d/e"}) {
        bool answered = false;
        backend.read(path, [&](DatabaseBackendResult result) {
            answered = result.ok;
            DatabasePath::pruned(result.value);
        });
        // Reads are answered on a worker thread.
        platform::foundation::dispatch::waitForBackgroundWork();
        fuzzing::require(answered, "the bundled snapshot answers every read");
    }
    // The same bytes as the offline cache: a broken one is set aside and the cache starts empty.
    {
        DatabaseCache cache(file);
        cache.lookup("Shop");
        cache.lookup("BaseURL/main");
        cache.store("Shop/content", platform::foundation::Value(std::string("x")));
        auto back = cache.lookup("Shop/content");
        fuzzing::require(back.has_value(), "a stored node is served from the cache");
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(file.string() + ".corrupt", ec);
    return 0;
}
