#pragma once
// The collage editor's canvases: the grid canvas `ResizeableGrideView` and the shape canvas
// `MainShapeView`, made inside the editor's canvas container and kept showing the collage
// document. The controller observes the document: every change of the collage's state
// (border settings, background colour, layout, photos) reaches the canvas in use from
// there, and the document asks it for what only the views know (the cells' geometry).
//
// The editor owns its controller; the document holds it weakly. When the container goes,
// the controller lets its canvases go too, and later changes reach no view.

#include "collage/COLDocumentCanvas.h"

#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class COLDataController;
class ResizeableGrideView;
class MainShapeView;

class COLCanvasController : public COLDocumentCanvas,
                            public std::enable_shared_from_this<COLCanvasController> {
public:
    static std::shared_ptr<COLCanvasController> create(const std::shared_ptr<COLDataController>& document);

    std::shared_ptr<ResizeableGrideView> viewResizeAbleGrid;
    std::shared_ptr<MainShapeView> viewMainShape;
    // Frame of the canvas container when it was attached: the base of every ratio change.
    platform::ui::Rect rcOrgFrame;
    // Centre of the editor's shadow container, read again at every ratio change.
    platform::ui::Point pointCenter;

    // Makes both canvases inside `container` (the shape canvas hidden) and starts showing
    // the document there.
    void setCanvasView(const platform::ui::ViewPtr& container);
    platform::ui::ViewPtr viewCanvas() const { return m_viewCanvas.lock(); }
    // Drops the canvases and the container.
    void releaseCanvases();

    // The grid canvas's frame for a container of that size.
    static platform::ui::Rect gridCanvasFrameForContainer(platform::ui::Size size);
    // The canvas size for a ratio on a container of that size (rounded to whole points).
    static platform::ui::Size canvasSizeForRatio(std::int32_t index, platform::ui::Size container);

    // ---- COLDocumentCanvas
    void borderChanged(double value, bool byUser) override;
    void paddingChanged(double value, bool byUser) override;
    void cornerRadiusChanged(double value) override;
    void backgroundColorChanged(const platform::graphics::Color& color) override;
    void templateToggled(std::int32_t type) override;
    void templateUpdated(std::int32_t type) override;
    void ratioChanged(std::int32_t index, std::int32_t type) override;
    void gridResized() override;
    void gridCellsPlaced() override;
    void gridCellStatesRestored() override;
    void shapeCellStatesRestored(const std::shared_ptr<CreativeLayoutInfo>& info) override;
    void shapeCellsBuilt(std::int64_t shapeIndex) override;
    void cellImageChanged(std::int32_t index, std::int32_t type) override;
    void selectionCleared() override;
    void scrollingEnabled(bool enabled) override;
    std::shared_ptr<LayoutInfo> currentLayoutInfo() const override;
    std::shared_ptr<CreativeLayoutInfo> currentCreativeLayoutInfo() const override;
    bool canvasFrame(platform::graphics::Rect* frame) const override;

private:
    // Whether a container is attached (its canvases are let go once it is gone).
    bool pruneCanvases();
    std::weak_ptr<COLDataController> m_document;
    std::weak_ptr<platform::ui::View> m_viewCanvas;
    bool m_hasContainer = false;
};

} // namespace tintora
