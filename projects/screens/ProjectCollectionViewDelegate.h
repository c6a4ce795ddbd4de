#pragma once
// What the gallery strip tells its host (the home screen). Every method has an empty
// default; a host that returns no container view leaves the strip's superview in charge.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace tintora {

class ProjectCollectionViewCell;

class ProjectCollectionViewDelegate {
public:
    virtual ~ProjectCollectionViewDelegate() = default;
    // Sent each time the strip counts its items: true when it has no project.
    virtual void hideProjectCVForEmptyCell(bool empty) { (void)empty; }
    virtual void updateCellPositionToVisible(ProjectCollectionViewCell* cell) { (void)cell; }
    // The view whose coordinates thumbnail rectangles are given in.
    virtual platform::ui::ViewPtr cellAnimationContainerView() { return nullptr; }
    virtual void selectedProjectNo(std::int64_t index, platform::graphics::Rect rect) {
        (void)index, (void)rect;
    }
};

} // namespace tintora
