#pragma once
// The grid-layout store: the grid layouts for 1 to 9 photos, each list in file order,
// and the selected grid layout. One shared instance; main thread only.

#include "collage/model/LayoutInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class CollageLayoutTemplates {
public:
    static std::shared_ptr<CollageLayoutTemplates> shared();
    static void resetForTesting();

    // arr1Cell … arr9Cell.
    std::array<std::vector<std::shared_ptr<LayoutInfo>>, 9> arrCells;
    std::shared_ptr<LayoutInfo> layInfoSel;

    std::int32_t countLayoutsForLayoutType(std::int64_t layoutType) const;
    // A negative index appends; otherwise inserts at that index (at most the length). A
    // type outside 1 to 9 is ignored.
    void addLayout(std::shared_ptr<LayoutInfo> layout, std::int64_t layoutType, std::int32_t index);
    std::shared_ptr<LayoutInfo> getLayoutInfoForLayoutType(std::int64_t layoutType, std::int32_t index) const;
    // The stored record itself, not a copy.
    void setSelectedLayoutInfo(std::shared_ptr<LayoutInfo> layout) { layInfoSel = std::move(layout); }
    std::shared_ptr<LayoutInfo> getSelectedLayoutInfo() const { return layInfoSel; }
};

} // namespace tintora
