#pragma once
// Every regular file under a folder with its size and a hash of its bytes, so a test can
// show that a flow changed no byte of anything the user owns.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tintora::testing {

struct FileFingerprint {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

// FNV-1a over the whole file.
inline FileFingerprint fingerprintOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return {bytes.size(), h};
}

// Relative path → fingerprint of every regular file under `root`, skipping names that
// contain `skip` when it is not empty.
inline std::map<std::string, FileFingerprint> snapshotFiles(const std::filesystem::path& root,
                                                            const std::string& skip = {}) {
    std::map<std::string, FileFingerprint> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = std::filesystem::relative(it->path(), root).string();
        if (!skip.empty() && rel.find(skip) != std::string::npos) continue;
        out[rel] = fingerprintOf(it->path());
    }
    return out;
}

} // namespace tintora::testing
