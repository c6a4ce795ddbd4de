#pragma once
// How one fetch result changed: the result before and after, and which indexes were
// removed (in the old result), inserted and changed (in the new result).

#include "platform/photos/FetchResult.h"

#include <cstddef>
#include <vector>

namespace platform::photos {

template <class T> struct FetchResultChangeDetails {
    FetchResult<T> fetchResultBeforeChanges;
    FetchResult<T> fetchResultAfterChanges;
    std::vector<std::size_t> removedIndexes;
    std::vector<std::size_t> insertedIndexes;
    std::vector<std::size_t> changedIndexes;
    bool hasIncrementalChanges = true;
    bool hasMoves = false;

    std::vector<typename FetchResult<T>::Ptr> removedObjects() const {
        return pick(fetchResultBeforeChanges, removedIndexes);
    }
    std::vector<typename FetchResult<T>::Ptr> insertedObjects() const {
        return pick(fetchResultAfterChanges, insertedIndexes);
    }
    std::vector<typename FetchResult<T>::Ptr> changedObjects() const {
        return pick(fetchResultAfterChanges, changedIndexes);
    }

private:
    static std::vector<typename FetchResult<T>::Ptr> pick(const FetchResult<T>& r,
                                                          const std::vector<std::size_t>& idx) {
        std::vector<typename FetchResult<T>::Ptr> out;
        for (auto i : idx)
            out.push_back(r.objectAtIndex(i));
        return out;
    }
};

} // namespace platform::photos
