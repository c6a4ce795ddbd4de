#pragma once
// What a fetch admits and in which order it answers. Predicates take the place of the
// platform's predicate strings: "mediaType = 1" is `[](const Asset& a) { return
// a.mediaType() == MediaType::Image; }`.

#include "platform/photos/PhotosTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace platform::photos {

class Asset;
class AssetCollection;

struct FetchOptions {
    enum class SortKey { Default, CreationDate, ModificationDate };

    // Only these media types (empty: all).
    std::vector<MediaType> mediaTypes;
    // Asset fetches: only assets for which this answers true (empty: all).
    std::function<bool(const Asset&)> predicate;
    // Collection fetches: only collections for which this answers true.
    std::function<bool(const AssetCollection&)> collectionPredicate;
    // Default order: creation date ascending (oldest first), ties by file path; for
    // collections the library's order (smart albums first, user albums by title).
    SortKey sortKey = SortKey::Default;
    bool ascending = true;
    // At most this many objects (0: no limit), taken after sorting.
    std::size_t fetchLimit = 0;
    // Hidden assets are left out unless asked for.
    bool includeHiddenAssets = false;

    static FetchOptions byCreationDate(bool ascending) {
        FetchOptions o;
        o.sortKey = SortKey::CreationDate;
        o.ascending = ascending;
        return o;
    }
};

} // namespace platform::photos
