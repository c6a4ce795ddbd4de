#pragma once
// One shape layout: its cells in photo order, and an identity that stays the same
// whatever else is merged into the store (the file it came from and its "shape-K" key),
// so a saved collage finds its shape again even when shape numbers move.

#include "collage/CellInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class ShapeInfo {
public:
    std::vector<std::shared_ptr<CellInfo>> arrMultipleCell;
    std::string strIdentity;

    void addCellsForShape(std::vector<std::shared_ptr<CellInfo>> cells) {
        arrMultipleCell = std::move(cells);
    }
    std::shared_ptr<CellInfo> getCellInfoByIndex(std::int64_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= arrMultipleCell.size()) return nullptr;
        return arrMultipleCell[static_cast<std::size_t>(index)];
    }
    std::int32_t getCellCount() const { return static_cast<std::int32_t>(arrMultipleCell.size()); }
};

using ShapeInfoPtr = std::shared_ptr<ShapeInfo>;

} // namespace tintora
