#pragma once
// The file that marks an asset as stored only in the cloud: "<name>.cloud.json" next to
// where "<name>" lives, holding {"url": "..."} and optionally {"failAfter": fraction} (the
// next download breaks off with a network error once that fraction has arrived; the key is
// then dropped, so a retry succeeds) and facts about the absent file ("width", "height",
// "duration", "creationDate" in seconds since 1970).

#include <filesystem>
#include <optional>
#include <string>

namespace platform::photos {

struct CloudSidecar {
    static constexpr const char* kSuffix = ".cloud.json";

    std::string url;
    std::optional<double> failAfter;
    int width = 0;
    int height = 0;
    double duration = 0;
    std::optional<double> creationDate;

    // nullopt (with `error`) when the file is unreadable, not JSON or has no "url".
    static std::optional<CloudSidecar> read(const std::filesystem::path& sidecarPath,
                                            std::string* error = nullptr);
    // The sidecar path of an asset file and back.
    static std::filesystem::path sidecarPathFor(const std::filesystem::path& assetPath);
    static bool isSidecarName(const std::string& fileName);
    static std::string assetNameFor(const std::string& sidecarFileName);
    // Rewrites the sidecar without "failAfter" (atomically).
    static bool dropFailAfter(const std::filesystem::path& sidecarPath);
};

} // namespace platform::photos
