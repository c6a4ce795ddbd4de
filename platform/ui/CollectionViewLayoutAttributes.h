#pragma once
// Where a layout puts one element: a cell (empty kind) or a supplementary view of a kind.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <string>

namespace platform::ui {

inline const std::string CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    graphics::Rect frame;
    std::string representedElementKind; // empty for cells
    int zIndex = 0;
    double alpha = 1;
    bool hidden = false;
    bool isCell() const { return representedElementKind.empty(); }
};

} // namespace platform::ui
