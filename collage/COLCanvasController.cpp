/*
 * Passes document changes on to the grid canvas, the shape canvas or both, mostly by the template
 * type. setCanvasView has to come first: it records the container, registers with the document and
 * builds the canvases. After that pruneCanvases is the gate: once the weakly held container is
 * gone it drops both canvases and returns false, and the handler stops. Grid resizes meet in
 * gridResized, which reads the container's current frame, while ratio changes start from the frame
 * saved at attachment. Animation blocks hold the controller and the grid weakly, so a pending
 * animation keeps neither alive.
 */
#include "collage/COLCanvasController.h"

#include "collage/COLDataController.h"
#include "collage/MainShapeView.h"
#include "collage/ResizeableGrideView.h"
#include "collage/model/CollageTemplateType.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;

namespace {
double canvasRoundHalfAway(double v) {
    return static_cast<double>(std::round(static_cast<float>(v)));
}
} // namespace

// The controller must be owned by a shared_ptr, since setCanvasView calls shared_from_this and the
// animations call weak_from_this.
std::shared_ptr<COLCanvasController>
COLCanvasController::create(const std::shared_ptr<COLDataController>& doc) {
    auto controller = std::make_shared<COLCanvasController>();
    controller->m_document = doc;
    return controller;
}

bool COLCanvasController::pruneCanvases() {
    // The flag tells a container that has died from one that was never attached, as the weak
    // pointer is expired in both cases. releaseCanvases clears the flag, so the result is then
    // false.
    if (m_hasContainer && m_viewCanvas.expired()) releaseCanvases();
    return m_hasContainer;
}

void COLCanvasController::releaseCanvases() {
    // Detached before the pointers are reset: the container may still be alive when this is called
    // directly, and dropping our pointers alone would leave the canvases in its view tree.
    if (viewResizeAbleGrid) viewResizeAbleGrid->removeFromSuperview();
    if (viewMainShape) viewMainShape->removeFromSuperview();
    viewResizeAbleGrid.reset();
    viewMainShape.reset();
    m_viewCanvas.reset();
    m_hasContainer = false;
}

Rect COLCanvasController::gridCanvasFrameForContainer(Size size) {
    double w = canvasRoundHalfAway(size.width), h = canvasRoundHalfAway(size.height);
    // Sides less than 2 points apart after rounding become a square of the height: 375×374 gives
    // 374×374, while 376×374 stays as it is.
    if (std::fabs(w - h) < 2) w = h;
    return Rect(0, 0, w, h);
}

void COLCanvasController::setCanvasView(const ViewPtr& container) {
    auto doc = m_document.lock();
    if (!container || !doc) return;
    // Must run before m_viewCanvas is overwritten. Otherwise canvases left from a dead container
    // would go unnoticed, and the old shape canvas would be reused below.
    pruneCanvases();
    m_viewCanvas = container;
    m_hasContainer = true;
    // The canvases read the container's frame through the document as they are made.
    doc->setCanvas(shared_from_this());
    if (viewResizeAbleGrid) viewResizeAbleGrid->removeFromSuperview();
    // The grid is built anew at each attachment, whereas a shape canvas that survived pruning is
    // kept and only added again. Cells are added once the grid is in the container.
    viewResizeAbleGrid =
        ResizeableGrideView::initWithFrame(gridCanvasFrameForContainer(container->frame().size));
    viewResizeAbleGrid->accessibilityIdentifier = "viewResizeAbleGrid";
    container->addSubview(viewResizeAbleGrid);
    viewResizeAbleGrid->addCells();
    rcOrgFrame = container->frame();
    if (!viewMainShape) {
        viewMainShape =
            MainShapeView::create(Rect(0, 0, container->frame().width(), container->frame().height()));
        viewMainShape->accessibilityIdentifier = "viewMainShape";
        viewMainShape->initialize();
    }
    viewMainShape->setHidden(true);
    container->addSubview(viewMainShape);
}

// Returns false and leaves *frame untouched when there is no live container.
bool COLCanvasController::canvasFrame(platform::graphics::Rect* frame) const {
    auto c = m_viewCanvas.lock();
    if (!c) return false;
    *frame = c->frame();
    return true;
}

// ---- border settings

void COLCanvasController::borderChanged(double v, bool byUser) {
    auto doc = m_document.lock();
    // Pruning comes first in the condition so that it happens even when the document is gone.
    if (!pruneCanvases() || !doc) return;
    if (doc->getSelTemplateType() == CollageTemplateTypeShape) {
        // Only the shape canvas is told whether the user made the change; the grid takes the value
        // alone.
        if (viewMainShape) viewMainShape->setCreativeLayoutBorder(v, byUser);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->setBorder(v);
    }
}

void COLCanvasController::paddingChanged(double v, bool byUser) {
    auto doc = m_document.lock();
    if (!pruneCanvases() || !doc) return;
    if (doc->getSelTemplateType() == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->setCreativeLayoutPadding(v, byUser);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->setPadding(v);
    }
}

void COLCanvasController::cornerRadiusChanged(double v) {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->setCornerRadious(v);
}

void COLCanvasController::backgroundColorChanged(const platform::graphics::Color& color) {
    // The colour goes on the container, behind both canvases, so the template type doesn't matter
    // and locking the weak pointer is check enough.
    if (auto c = m_viewCanvas.lock()) c->setBackgroundColor(color);
}

// ---- layout

void COLCanvasController::templateToggled(std::int32_t t) {
    if (!pruneCanvases()) return;
    // Each canvas is hidden only for the other one's type, so a value that is neither type leaves
    // both showing.
    if (viewResizeAbleGrid) viewResizeAbleGrid->setHidden(t == CollageTemplateTypeShape);
    if (viewMainShape) viewMainShape->setHidden(t == CollageTemplateTypeGrid);
}

void COLCanvasController::templateUpdated(std::int32_t t) {
    if (!pruneCanvases()) return;
    if (t == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->updateImageForCell(-1);
    } else if (t == CollageTemplateTypeGrid && viewResizeAbleGrid) {
        viewResizeAbleGrid->updateImageForCell(-1);
        // The completion works on the grid that was current when the animation began, while
        // gridResized uses whichever grid the controller holds when it runs. If the grid has been
        // replaced and freed in between, the completion does nothing.
        std::weak_ptr<ResizeableGrideView> grid = viewResizeAbleGrid;
        std::weak_ptr<COLCanvasController> weakSelf = weak_from_this();
        View::animateWithDuration(
            0.5,
            [weakSelf] {
                if (auto s = weakSelf.lock()) s->gridResized();
            },
            [grid](bool) {
                if (auto g = grid.lock()) g->updateCellPosition();
            });
    }
}

Size COLCanvasController::canvasSizeForRatio(std::int32_t k, Size container) {
    const auto& ratios = COLDataController::CollageOutputRatios;
    // An index outside the table falls back to the first ratio.
    if (k < 0 || k >= static_cast<std::int32_t>(ratios.size())) k = 0;
    auto [a, b] = ratios[static_cast<std::size_t>(k)];
    // A square ratio takes the container's width; any other puts its longer side on the
    // container's longer side. On 375×375, 16:9 gives 375 * 9 / 16 = 210.94, so 375×211, and 9:16
    // gives 211×375.
    double W = container.width, H = container.height, M = std::max(W, H);
    double w, h;
    if (a == b) {
        w = h = W;
    } else if (a > b) {
        w = M;
        h = static_cast<float>(M * b / a);
    } else {
        w = static_cast<float>(M * a / b);
        h = M;
    }
    return {canvasRoundHalfAway(w), canvasRoundHalfAway(h)};
}

void COLCanvasController::ratioChanged(std::int32_t k, std::int32_t type) {
    auto doc = m_document.lock();
    auto ed = doc ? doc->editor() : nullptr;
    ViewPtr shadow = ed ? ed->viewMainLayoutContainerShadow() : nullptr;
    // With no shadow container the last known centre stays.
    if (shadow) pointCenter = shadow->center();
    // Sized from the frame saved at attachment, not the current one, so successive ratio changes
    // don't shrink the canvas step by step.
    Size s = canvasSizeForRatio(k, rcOrgFrame.size);
    if (type == CollageTemplateTypeShape) {
        if (shadow) {
            // Setting the frame puts the container at the origin, so the saved centre is restored
            // right after. The shape branch does this at once, without animation.
            shadow->setFrame(Rect(0, 0, s.width, s.height));
            shadow->setCenter(pointCenter);
        }
        if (pruneCanvases() && viewMainShape) viewMainShape->updateFrame(Rect(0, 0, s.width, s.height));
        return;
    }
    Point centre = pointCenter;
    std::weak_ptr<ResizeableGrideView> grid = viewResizeAbleGrid;
    std::weak_ptr<COLCanvasController> weakSelf = weak_from_this();
    View::animateWithDuration(
        0.25,
        [weakSelf, shadow, s, centre] {
            if (shadow) {
                shadow->setFrame(Rect(0, 0, s.width, s.height));
                shadow->setCenter(centre);
            }
            // The new size isn't handed to the grid: gridResized reads the container's frame at
            // that moment, which is why it follows the shadow's resize.
            if (auto self = weakSelf.lock()) self->gridResized();
        },
        [grid](bool) {
            auto g = grid.lock();
            if (!g) return;
            g->updateCellPosition();
            if (auto parent = g->superview()) parent->sendSubviewToBack(g);
        });
}

void COLCanvasController::gridResized() {
    platform::graphics::Rect frame;
    if (!pruneCanvases() || !viewResizeAbleGrid || !canvasFrame(&frame)) return;
    viewResizeAbleGrid->setFrame(gridCanvasFrameForContainer(frame.size));
    // Cells are laid out after the grid has its new frame. gridCellsPlaced runs this step alone,
    // when the canvas size hasn't changed.
    viewResizeAbleGrid->UpdateCellFrame();
}

void COLCanvasController::gridCellsPlaced() {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->UpdateCellFrame();
}

void COLCanvasController::gridCellStatesRestored() {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->UpdateCellScrollViews();
}

void COLCanvasController::shapeCellStatesRestored(const std::shared_ptr<CreativeLayoutInfo>& info) {
    if (pruneCanvases() && viewMainShape) viewMainShape->updateCellScrollViewsFromLayoutInfo(info);
}

void COLCanvasController::shapeCellsBuilt(std::int64_t index) {
    if (pruneCanvases() && viewMainShape)
        viewMainShape->addCellsForShapeIndex(static_cast<std::int32_t>(index), true);
}

// ---- photos and touches

void COLCanvasController::cellImageChanged(std::int32_t index, std::int32_t type) {
    if (!pruneCanvases()) return;
    if (type == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->updateImageForCell(index);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->updateImageForCell(index);
    }
}

void COLCanvasController::selectionCleared() {
    if (!pruneCanvases()) return;
    // Both canvases are cleared without asking which is in use, so a selection doesn't linger in
    // the hidden one.
    if (viewResizeAbleGrid) viewResizeAbleGrid->deselectCell();
    if (viewMainShape) viewMainShape->deselectCell();
}

void COLCanvasController::scrollingEnabled(bool enabled) {
    if (!pruneCanvases()) return;
    if (enabled) {
        if (viewResizeAbleGrid) viewResizeAbleGrid->enableCollageScrollAndBorderEdge();
        if (viewMainShape) viewMainShape->enableCollageScroll();
    } else {
        if (viewResizeAbleGrid) viewResizeAbleGrid->disableCollageScrollAndBorderEdge();
        if (viewMainShape) viewMainShape->disableCollageScroll();
    }
}

// Null when there is no grid canvas. Being const, it can't prune first as the handlers do.
std::shared_ptr<LayoutInfo> COLCanvasController::currentLayoutInfo() const {
    return viewResizeAbleGrid ? viewResizeAbleGrid->getCurrentLayoutInfo() : nullptr;
}

std::shared_ptr<CreativeLayoutInfo> COLCanvasController::currentCreativeLayoutInfo() const {
    return viewMainShape ? viewMainShape->getCurrentCreativeLayoutInfo() : nullptr;
}

} // namespace tintora
