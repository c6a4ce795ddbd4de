// Content packs: a downloaded zip archive unpacked into the app's folder. Entry names,
// sizes and counts all come from the archive.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipExtractor.h"

#include <fstream>

using platform::foundation::ZipExtractor;
namespace fs = std::filesystem;

TINTORA_FUZZ_TARGET(zip_unpack) {
    auto root = fuzzing::scratchFolder() / "zip";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "Documents" / "Filters", ec);
    auto archive = root / "pack.zip";
    platform::foundation::Sandbox::writeFileAtomically(
        archive, std::string_view(reinterpret_cast<const char*>(data), size));
    std::ofstream(root / "Documents" / "sentinel") << "keep";

    ZipExtractor::Options options;
    options.maxTotalBytes = 4u << 20; // keeps each run quick; the limit itself is what is tested
    options.maxEntries = 200;
    options.freeBytes = 1ull << 30;
    options.requireSingleTopLevelFolder = size > 0 && (data[size - 1] & 1);
    auto result = ZipExtractor::unzipFileAtPath(archive, root / "Documents" / "Filters", options);
    fuzzing::require(result.ok || !result.reason.empty(), "a refused archive says why");

    // Nothing outside the target folder changed, and nothing inside it is a link.
    std::uintmax_t written = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const auto& p = it->path();
        auto rel = p.lexically_relative(root).string();
        bool inside = rel.rfind("Documents/Filters", 0) == 0;
        fuzzing::require(inside || rel == "pack.zip" || rel == "Documents" || rel == "Documents/sentinel",
                         "an archive wrote outside its target folder");
        fuzzing::require(!it->is_symlink(ec), "an archive left a link behind");
        if (inside && it->is_regular_file(ec)) written += it->file_size(ec);
        if (!result.ok && inside)
            fuzzing::require(rel == "Documents/Filters", "a refused archive left files behind");
    }
    fuzzing::require(written <= options.maxTotalBytes, "an archive unpacked past the size limit");
    fs::remove_all(root, ec);
    return 0;
}
