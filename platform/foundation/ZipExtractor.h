#pragma once
// Unpacks a zip archive without trusting it. Every entry is checked before a byte of it
// is written: its name must be relative and normalised (no "..", ".", empty part,
// leading "/", backslash, drive letter, NUL or control character), it must be a regular
// file or a folder (symbolic links, devices and encrypted entries are refused), and the
// entry count and the total size stay under a cap: the smaller of the caller's limit and
// the free space less a reserve, counted as bytes inflate, so an entry whose header lies
// about its size stops at the declared size. Every CRC is checked.
//
// Entries are written into a fresh temporary folder beside the destination's contents;
// only when all of them passed are the top-level entries renamed into the destination
// (replacing earlier ones of the same name). On any refusal the temporary folder is
// removed and the destination is untouched; the result names the entry and the reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class ZipExtractor {
public:
    // The most entries an archive may hold unless the caller asks for fewer: also the most
    // files a content pack can bring, so a catalogue count above it cannot be true.
    static constexpr std::uint64_t kMaxEntries = 10000;

    struct Options {
        std::uint64_t maxTotalBytes = 512ull << 20;
        std::uint64_t maxEntries = kMaxEntries;
        // Free space kept back for everything else; the cap never eats into it.
        std::uint64_t reserveBytes = 200ull << 20;
        // Free bytes of the destination's volume; nullopt reads Sandbox::freeBytes().
        std::optional<std::uint64_t> freeBytes;
        // Content packs hold exactly one top-level folder; with a name here it must be
        // that one.
        bool requireSingleTopLevelFolder = false;
        std::string expectedTopLevelFolder;
    };

    struct Result {
        bool ok = false;
        std::string entry;  // the entry that was refused (empty for archive-wide reasons)
        std::string reason; // why, in words
        std::vector<std::string> topLevelEntries;
        std::uint64_t entries = 0;
        std::uint64_t bytes = 0;
        // "\"entry\": reason" (the name quoted and escaped, as it comes from the archive), or
        // the reason alone.
        std::string message() const;
    };

    static Result unzipFileAtPath(const std::filesystem::path& archive,
                                  const std::filesystem::path& destination, const Options& options);

    // Why `name` is not an acceptable entry name, or nullopt when it is. `isFolder` is set
    // for a name that ends in "/".
    static std::optional<std::string> checkEntryName(const std::string& name, bool* isFolder = nullptr);
};

} // namespace platform::foundation
