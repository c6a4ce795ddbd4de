#pragma once
// The canvas side of the collage document, as the document sees it: the document keeps
// the collage's state (photos, layout, border settings) and tells the canvas that shows it
// each change; it asks the canvas only for what lives in the views (the cells' current
// geometry, the canvas frame). The editor's canvas controller implements this; the document
// holds it weakly, so a document without an editor on screen drives nothing.

#include "collage/model/CreativeLayoutInfo.h"
#include "collage/model/LayoutInfo.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace tintora {

class COLDocumentCanvas {
public:
    virtual ~COLDocumentCanvas() = default;

    // ---- the border settings changed (slider units; `byUser` while the user drags)
    virtual void borderChanged(double value, bool byUser) = 0;
    virtual void paddingChanged(double value, bool byUser) = 0;
    virtual void cornerRadiusChanged(double value) = 0;
    virtual void backgroundColorChanged(const platform::graphics::Color& color) = 0;

    // ---- the layout changed
    // The kind shown (grid 0, shape 1) was switched.
    virtual void templateToggled(std::int32_t type) = 0;
    // The cells of that kind take the photos again after a layout change.
    virtual void templateUpdated(std::int32_t type) = 0;
    // The output ratio changed (index into the document's ratio table).
    virtual void ratioChanged(std::int32_t index, std::int32_t type) = 0;
    // The grid canvas is sized to its container again and its cells placed.
    virtual void gridResized() = 0;
    // The grid cells are placed from the selected grid layout.
    virtual void gridCellsPlaced() = 0;
    // The grid cells take back their saved scroll states.
    virtual void gridCellStatesRestored() = 0;
    // The shape cells take back a saved shape state.
    virtual void shapeCellStatesRestored(const std::shared_ptr<CreativeLayoutInfo>& info) = 0;
    // The shape canvas builds the cells of the shape at that index of the shape store.
    virtual void shapeCellsBuilt(std::int64_t shapeIndex) = 0;

    // ---- photos and touches
    // The photo at `index` changed (its image or orientation); `type` is the kind shown.
    virtual void cellImageChanged(std::int32_t index, std::int32_t type) = 0;
    // No cell is selected any more.
    virtual void selectionCleared() = 0;
    // Cell scrolling and edge dragging on (replace mode ended) or off.
    virtual void scrollingEnabled(bool enabled) = 0;

    // ---- what lives in the views
    virtual std::shared_ptr<LayoutInfo> currentLayoutInfo() const = 0;
    virtual std::shared_ptr<CreativeLayoutInfo> currentCreativeLayoutInfo() const = 0;
    // The frame of the canvas container, or none once it is gone.
    virtual bool canvasFrame(platform::graphics::Rect* frame) const = 0;
};

} // namespace tintora
