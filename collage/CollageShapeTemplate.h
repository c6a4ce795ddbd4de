#pragma once
// The shape-layout store: every shape layout in one list, most cells first. Shapes with
// the same number of cells keep the order in which they were merged, so a shape number
// (1-based position among the shapes of one photo count) does not change when a later
// pack adds shapes of that count. One shared instance; main thread only.

#include "collage/ShapeInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class CollageShapeTemplate {
public:
    static std::shared_ptr<CollageShapeTemplate> shared();
    static void resetForTesting();

    // Absent until the packaged shapes are set.
    std::optional<std::vector<ShapeInfoPtr>> arrMultipleShape;

    // Becomes the whole list, unsorted.
    void addShapesForCollageTemplate(std::vector<ShapeInfoPtr> shapes);
    // Appended, then the whole list is sorted; an absent list stays absent.
    void addDownloadedShapesForCollageTemplate(const std::vector<ShapeInfoPtr>& shapes);
    void sortShapes();

    std::int32_t getShapeCount() const;
    ShapeInfoPtr getShapeInfoByIndex(std::int64_t index) const;
    std::int64_t getNumberOfShapeLayoutForLayoutType(std::int64_t layoutType) const;
    // The index of shape number `shapeNo` (1-based) among the shapes of `layoutType`
    // photos; 0 when there is none.
    std::int64_t getIndexForShapeNo(std::int64_t shapeNo, std::int64_t layoutType) const;
    // The index of the shape with that identity, or -1.
    std::int64_t getIndexForShapeIdentity(const std::string& identity) const;
};

} // namespace tintora
