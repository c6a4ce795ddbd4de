#pragma once
// What a grid cell tells its canvas: the user pulled the photo more than 40 points past
// one of the cell's edges (`GridEdge` number) while dragging it.

#include <cstdint>

namespace tintora {

class COLResizeableView;

// The edges of a grid cell.
enum GridEdge : std::int64_t {
    GridEdgeNone = 0,
    GridEdgeLeft = 1,
    GridEdgeTop = 2,
    GridEdgeRight = 3,
    GridEdgeBottom = 4
};

class ResizeAbleCellDelegate {
public:
    virtual ~ResizeAbleCellDelegate() = default;
    virtual void cellPullingFromEdge(COLResizeableView* cell, std::int64_t edge) = 0;
};

} // namespace tintora
