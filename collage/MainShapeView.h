#pragma once
// The canvas of a shape collage: nine cells (tags 0 to 8), each showing media item i
// inside the outline of cell i of the selected shape. A tap selects a cell's photo, a long
// press lifts a floating copy of it that can be dropped on another cell to exchange the
// two photos, and the border and padding settings shrink the layout and each cell.

#include "collage/DraggingView.h"
#include "collage/ShapeCellView.h"
#include "collage/model/CreativeLayoutInfo.h"

#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class COLDataController;
class CollageShapeTemplate;

class MainShapeView : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
public:
    using View::View;
    static std::shared_ptr<MainShapeView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<MainShapeView>(frame);
    }
    std::string className() const override { return "MainShapeView"; }

    static constexpr int kCellCount = 9;
    static constexpr double kDragAlpha = 0.85;
    static constexpr double kDragScale = 1.1;

    std::vector<std::shared_ptr<ShapeCellView>> arrAllCells;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapGesture;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> lpGesture;
    // The document owns this canvas: the canvas only points back at it, so a dropped document
    // frees its canvases with it.
    std::weak_ptr<COLDataController> m_document;
    std::shared_ptr<COLDataController> document() const { return m_document.lock(); }
    std::shared_ptr<CollageShapeTemplate> colShapeTemp;
    std::int32_t intShapeType = -1;
    platform::ui::Size sizeCanvasView;
    platform::ui::Point pointPreviousLocation;
    std::shared_ptr<ShapeCellView> viewSource;
    std::shared_ptr<ShapeCellView> viewDestination;
    std::shared_ptr<ShapeCellView> viewCellSel;
    std::shared_ptr<DraggingView> viewDrag;
    double flCurrentBorderValue = 0;
    double flCurrentPaddingValue = 1.0;

    void initialize();
    void initializeCells();
    void updateFrame(const platform::ui::Rect& frame);
    void addCellsForShapeIndex(std::int32_t index, bool shouldImageAdjust);
    void setCreativeLayoutBorder(double value, bool changedByUser);
    void setCreativeLayoutPadding(double value, bool changedByUser);
    void updateCellWithBorderPaddingAndResetContent(bool reset);
    void updateImageForCell(std::int32_t index);
    bool isCellSelected() const { return viewCellSel != nullptr; }
    void deselectCell();
    platform::graphics::ImagePtr getSelectedCellImage() const;
    std::shared_ptr<platform::ui::ImageView> getSelectedCellImageView() const;
    void updateImageForSelectedCell(const platform::graphics::ImagePtr& image);
    platform::graphics::ImagePtr getCellImageAtIndex(std::int64_t index) const;
    bool isImagePropertyExistByTag(std::int32_t tag) const;
    std::shared_ptr<ShapeCellView> getShapeViewWithViewId(std::int64_t id) const;
    std::int64_t getShapeType() const { return intShapeType; }
    void disableCollageScroll();
    void enableCollageScroll();
    std::shared_ptr<CreativeLayoutInfo> getCurrentCreativeLayoutInfo();
    void updateCellScrollViewsFromLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info);

    // Border B from the panel value (points) and padding P (0.9 … 1.0) as the canvas keeps them.
    static double borderForSliderValue(double value, double canvasWidth);
    static double paddingForSliderValue(double value);
    static ShapeCellPaddingTriple paddingTriple(std::int64_t shapeIndex, std::int64_t cellIndex,
                                                const std::optional<platform::foundation::Dictionary>& dict);

    // Gestures.
    void handleTap(platform::ui::Point p);
    void handleLongPress(platform::ui::LongPressGestureRecognizer& g);
    void swapImageSourceViewDestView(const std::shared_ptr<ShapeCellView>& a,
                                     const std::shared_ptr<ShapeCellView>& b);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }

private:
    std::shared_ptr<ShapeCellView> cellAtPoint(platform::ui::Point p);
    void readjustShapeCellView(ShapeCellView& cell, double padding, std::int64_t shapeIndex,
                               std::int64_t cellIndex,
                               const std::optional<platform::foundation::Dictionary>& dict);
    void prepareDragCopy(const platform::graphics::BezierPath& outline);
    std::int32_t photoCount() const;
};

} // namespace tintora
