/*
 * Holds layouts in nine lists, one per layout type, behind a shared instance created on first
 * request. Callers number types from 1 to 9 and the lists are indexed from 0, so each access
 * checks the type and then subtracts one. Layouts added through one holder of the shared instance
 * are seen by the others.
 */
#include "collage/CollageLayoutTemplates.h"

#include <algorithm>
#include <mutex>

namespace tintora {

namespace {
std::mutex g_gridStoreLock;
std::shared_ptr<CollageLayoutTemplates> g_gridStore;
} // namespace

std::shared_ptr<CollageLayoutTemplates> CollageLayoutTemplates::shared() {
    // The lock covers creating and dropping the shared pointer, not the lists behind it.
    std::lock_guard<std::mutex> lock(g_gridStoreLock);
    if (!g_gridStore) g_gridStore = std::make_shared<CollageLayoutTemplates>();
    return g_gridStore;
}

void CollageLayoutTemplates::resetForTesting() {
    std::lock_guard<std::mutex> lock(g_gridStoreLock);
    // Drops only this reference: holders of the old instance keep it alive, while the next
    // shared() call creates a new one.
    g_gridStore.reset();
}

std::int32_t CollageLayoutTemplates::countLayoutsForLayoutType(std::int64_t type) const {
    if (type < 1 || type > 9) return 0;
    return static_cast<std::int32_t>(arrCells[static_cast<std::size_t>(type - 1)].size());
}

void CollageLayoutTemplates::addLayout(std::shared_ptr<LayoutInfo> layout, std::int64_t type,
                                       std::int32_t index) {
    if (type < 1 || type > 9 || !layout) return;
    auto& list = arrCells[static_cast<std::size_t>(type - 1)];
    if (index < 0) {
        list.push_back(std::move(layout));
        return;
    }
    // A negative index has already appended; one past the end is cut to the end, so index 7 in a
    // list of 3 inserts at 3. Inserting earlier shifts the index of every later layout up by one.
    auto at = std::min(static_cast<std::size_t>(index), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(layout));
}

std::shared_ptr<LayoutInfo> CollageLayoutTemplates::getLayoutInfoForLayoutType(std::int64_t type,
                                                                               std::int32_t index) const {
    if (type < 1 || type > 9 || index < 0) return nullptr;
    const auto& list = arrCells[static_cast<std::size_t>(type - 1)];
    if (static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

} // namespace tintora
