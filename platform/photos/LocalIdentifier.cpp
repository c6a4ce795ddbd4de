/*
 * Builds identifiers by tagging a path or subtype number with its kind, hashing that text twice
 * and printing both 64-bit results as one string; no state is kept.
 */
#include "platform/photos/LocalIdentifier.h"

#include <cstdint>
#include <cstdio>

namespace platform::photos {

namespace {

std::uint64_t fnv1a(std::string_view text, std::uint64_t basis) {
    std::uint64_t h = basis;
    // Unsigned, so a UTF-8 byte such as 0xC3 is not sign-extended into the upper bits of h.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    // Final avalanche so that paths differing only at the end still differ everywhere.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

} // namespace

std::string LocalIdentifier::hash(std::string_view text) {
    const std::uint64_t a = fnv1a(text, 0xcbf29ce484222325ULL);
    // The same basis with its 32-bit halves swapped, so the second pass yields different bits.
    const std::uint64_t b = fnv1a(text, 0x84222325cbf29ce4ULL);
    char buf[40];
    // a fills the first 16 digits and b the last 16; with four dashes that is 36 characters plus
    // the terminator, within buf.
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buf;
}

std::string LocalIdentifier::forAsset(std::string_view relativePath) {
    return hash(std::string("asset:") + std::string(relativePath)) + kAssetSuffix;
}

std::string LocalIdentifier::forAlbum(std::string_view folderName) {
    return hash(std::string("album:") + std::string(folderName)) + kCollectionSuffix;
}

std::string LocalIdentifier::forSmartAlbum(AssetCollectionSubtype subtype) {
    // The enumerator's number is hashed, so renumbering the enum changes these identifiers.
    return hash("smart:" + std::to_string(static_cast<std::int64_t>(subtype))) + kCollectionSuffix;
}

} // namespace platform::photos
