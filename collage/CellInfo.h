#pragma once
// One cell of a shape layout: its outline elements in drawing order, its padding
// dictionary as read from the template, and the outline built from them at a size. The
// last outline is cached with the size and offsets it was built for, because the canvas
// asks for the same outline on every tap and long press.

#include "collage/SinglePath.h"

#include "platform/foundation/Value.h"
#include "platform/graphics/BezierPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tintora {

class CellInfo {
public:
    std::vector<std::shared_ptr<SinglePath>> arrMultiplePath;
    std::optional<platform::foundation::Dictionary> dictPaddingInfo;

    void addPathsForCell(std::vector<std::shared_ptr<SinglePath>> paths) {
        arrMultiplePath = std::move(paths);
    }
    // Nothing outside the list.
    std::shared_ptr<SinglePath> getSinglePathByIndex(std::int64_t index) const;

    // The closed outline for a canvas of w × h points whose percent origin lies at
    // (tx, ty). Only the first drawn element moves the pen; an oval replaces everything
    // built before it.
    const platform::graphics::BezierPath& getBezierPathForWidth(std::int32_t w, std::int32_t h, double tx,
                                                                double ty);
    // The cached outline, built at 100 × 100 with no offset when none was built yet.
    const platform::graphics::BezierPath& getBezierPath();

private:
    platform::graphics::BezierPath m_bezPath;
    bool m_built = false;
    std::int32_t m_iPreWidth = 0;
    std::int32_t m_iPreHeight = 0;
    double m_preTx = 0;
    double m_preTy = 0;
};

} // namespace tintora
