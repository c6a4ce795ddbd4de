/*
 * Keeps one shared, ordered list of collage shapes and translates between shape numbers,
 * identities and list positions. The base list has to be set before downloaded shapes can join it;
 * until then lookups answer 0, null or -1. Positions hold only until the next sort.
 */
#include "collage/CollageShapeTemplate.h"

#include "vrnkit/VRArray.h"

#include <algorithm>
#include <mutex>

namespace tintora {

namespace {
// Guards the creation and reset of the shared pointer, not the list inside the store.
std::mutex g_shapeStoreLock;
std::shared_ptr<CollageShapeTemplate> g_shapeStore;
} // namespace

std::shared_ptr<CollageShapeTemplate> CollageShapeTemplate::shared() {
    std::lock_guard<std::mutex> lock(g_shapeStoreLock);
    if (!g_shapeStore) g_shapeStore = std::make_shared<CollageShapeTemplate>();
    return g_shapeStore;
}

void CollageShapeTemplate::resetForTesting() {
    std::lock_guard<std::mutex> lock(g_shapeStoreLock);
    g_shapeStore.reset();
}

// Replaces the whole list in the caller's order; sorting is a separate call.
void CollageShapeTemplate::addShapesForCollageTemplate(std::vector<ShapeInfoPtr> shapes) {
    arrMultipleShape = std::move(shapes);
}

// The merged list is sorted again, so positions obtained earlier may now point at other shapes.
void CollageShapeTemplate::addDownloadedShapesForCollageTemplate(const std::vector<ShapeInfoPtr>& shapes) {
    if (!arrMultipleShape) return;
    arrMultipleShape->insert(arrMultipleShape->end(), shapes.begin(), shapes.end());
    sortShapes();
}

void CollageShapeTemplate::sortShapes() {
    if (!arrMultipleShape) return;
    // Most cells first, by the exchange sort: shapes of equal count do not keep their order,
    // and their shape numbers follow from exactly this procedure.
    vrnkit::VRArray::exchangeSort(*arrMultipleShape, [](const ShapeInfoPtr& a, const ShapeInfoPtr& b) {
        // Both entries are dereferenced, so the list must hold no null pointers.
        return a->getCellCount() > b->getCellCount();
    });
}

std::int32_t CollageShapeTemplate::getShapeCount() const {
    return arrMultipleShape ? static_cast<std::int32_t>(arrMultipleShape->size()) : 0;
}

ShapeInfoPtr CollageShapeTemplate::getShapeInfoByIndex(std::int64_t index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!arrMultipleShape || index < 0 || static_cast<std::size_t>(index) >= arrMultipleShape->size())
        return nullptr;
    return (*arrMultipleShape)[static_cast<std::size_t>(index)];
}

std::int64_t CollageShapeTemplate::getNumberOfShapeLayoutForLayoutType(std::int64_t layoutType) const {
    if (!arrMultipleShape) return 0;
    return std::count_if(arrMultipleShape->begin(), arrMultipleShape->end(),
                         [&](const ShapeInfoPtr& s) { return s->getCellCount() == layoutType; });
}

// Shape numbers count from 1 over shapes with at most layoutType cells. For cell counts 5, 4, 4, 3
// and type 4, number 2 skips index 0 and returns index 2. A number that is not reached gives 0,
// the same as a hit on the first entry.
std::int64_t CollageShapeTemplate::getIndexForShapeNo(std::int64_t shapeNo, std::int64_t layoutType) const {
    if (!arrMultipleShape) return 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < arrMultipleShape->size(); ++i) {
        if ((*arrMultipleShape)[i]->getCellCount() <= layoutType) ++count;
        if (count == shapeNo) return static_cast<std::int64_t>(i);
    }
    return 0;
}

// Returns the first match, or -1 when there is none, so unlike above a miss can be told from index
// 0.
std::int64_t CollageShapeTemplate::getIndexForShapeIdentity(const std::string& identity) const {
    if (!arrMultipleShape || identity.empty()) return -1;
    for (std::size_t i = 0; i < arrMultipleShape->size(); ++i)
        if ((*arrMultipleShape)[i]->strIdentity == identity) return static_cast<std::int64_t>(i);
    return -1;
}

} // namespace tintora
