#pragma once
// The canvas of a grid collage: one COLResizeableView per photo, placed by the selected
// grid layout (percent of the canvas). Between neighbouring cells it leaves the padding
// and along the canvas edge the border; the container's background shows through both.
// The user taps a cell to select it, drags a line shared by cells to resize every cell
// along it (ResizeableGrideView+EdgeDrag.cpp), and lifts a cell by a long press or by
// pulling its photo to exchange its place with another (ResizeableGrideView+Swap.cpp).

#include "collage/COLResizeableView.h"
#include "collage/model/LayoutInfo.h"

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace tintora {

class COLDataController;

// Which sides of a grid cell lie on the canvas edge.
enum GridCellPosition : std::int64_t {
    GridCellPositionLeftBottom = 0,
    GridCellPositionLeft = 1,
    GridCellPositionLeftTop = 2,
    GridCellPositionTop = 3,
    GridCellPositionTopRight = 4,
    GridCellPositionRight = 5,
    GridCellPositionRightBottom = 6,
    GridCellPositionBottom = 7,
    GridCellPositionNone = 8,
    GridCellPositionAll = 9,
    GridCellPositionLeftTopBottom = 10,
    GridCellPositionLeftTopRight = 11,
    GridCellPositionTopRightBottom = 12,
    GridCellPositionLeftRightBottom = 13,
    GridCellPositionLeftRight = 14,
    GridCellPositionTopBottom = 15,
};

class ResizeableGrideView : public platform::ui::View,
                            public platform::ui::GestureRecognizerDelegate,
                            public ResizeAbleCellDelegate {
public:
    using View::View;
    static std::shared_ptr<ResizeableGrideView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<ResizeableGrideView>(frame);
    }
    std::string className() const override { return "ResizeableGrideView"; }
    void didCreate() override { initialize(); }

    // Edge drags (see +EdgeDrag.cpp).
    static constexpr double kLineTolerance = 2.0000011920928955;
    static constexpr double kUnboundedAllowance = 10000;
    static constexpr double kNoSnapCandidate = 500;
    // The rim of the selected cell on which a tap does not deselect it.
    static constexpr double kTapRim = 15;

    std::int64_t MIN_CELL_WIDTH = 0;
    std::int64_t MIN_CELL_HEIHGT = 0;
    std::vector<std::shared_ptr<COLResizeableView>> mArrAllCells;
    std::vector<std::shared_ptr<COLResizeableView>> mArrCellToProcess;
    std::vector<std::shared_ptr<COLResizeableView>> mArrCellsToIncrease;
    std::vector<std::shared_ptr<COLResizeableView>> mArrCellsToDecrease;
    std::array<bool, 10> arrVisitedCell{};
    std::shared_ptr<COLResizeableView> cellseleced;
    std::shared_ptr<COLResizeableView> cellForEdgeResize;
    std::shared_ptr<COLResizeableView> cellLongPressed;
    std::shared_ptr<COLResizeableView> cellWithSwap;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panGesture;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tapGesture;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> lpGesture;
    bool boolIsLongPressAitive = false;
    bool boolIsSwapingByPullPanning = false;
    bool boolIsPanActive = false;
    bool boolIsCellResizedByPan = false;
    double flPadding = 0;
    double flBorder = 0;
    // The document owns this canvas: the canvas only points back at it, so a dropped document
    // frees its canvases with it.
    std::weak_ptr<COLDataController> m_document;
    std::shared_ptr<COLDataController> document() const { return m_document.lock(); }

    void initialize();
    void initializeStaticVariable();
    void setGesture(platform::ui::View& view);
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }

    // ---- cells and layout
    void addCells();
    void UpdateCellFrame();
    void updateCellPosition();
    platform::ui::Rect getFrameRectWithoutBorderAndPaddingOfRect(const platform::ui::Rect& outer) const;
    platform::ui::Rect getFrameRectWithBorderAndPaddingOfRect(const platform::ui::Rect& inner) const;
    void updateImageForCell(std::int64_t index);
    void setBorder(double value);
    void setPadding(double value);
    void setCornerRadious(double value);
    std::shared_ptr<LayoutInfo> getCurrentLayoutInfo();
    void UpdateCellScrollViews();

    // ---- selection and queries
    void detectTapGesture(platform::ui::TapGestureRecognizer& g);
    void updateSelectedCellFortouchPoint(platform::ui::Point p);
    std::int64_t deselectCell();
    void selectCell(std::int64_t index);
    bool isAnyCellSelected() const { return cellseleced != nullptr; }
    platform::graphics::ImagePtr getSelectedCellImage() const;
    std::shared_ptr<COLGridImageView> getSelectedCellImageView() const;
    std::int64_t getNumberOfCells() const { return static_cast<std::int64_t>(mArrAllCells.size()); }
    platform::graphics::ImagePtr getCellImageAtIndex(std::int64_t index) const;
    std::shared_ptr<COLGridImageView> getCellImageViewAtIndex(std::int64_t index) const;
    void changeSelectedCellImage(const platform::graphics::ImagePtr& image);

    // ---- scrolling and gestures in progress
    void disableAllUIScrollingAndTapGesture();
    void enableAllUIScrollingAndTapGesture();
    void disableCollageScrollAndBorderEdge();
    void enableCollageScrollAndBorderEdge();
    void resetBeforeSave();
    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;

    // ---- edge drags
    void detectPan(platform::ui::PanGestureRecognizer* g);
    void updateCellTouchedPartInPanningStartForTouchPoint(platform::ui::Point p);
    void findCellForEdgeResizeInPanningStartForTouchPoint(platform::ui::Point p);
    bool isCellPaningOnEdge(COLResizeableView& cell, std::int64_t edge, platform::ui::Point p);
    bool isCellAdjacentToCellByEdge(COLResizeableView& a, COLResizeableView& b, std::int64_t edge) const;
    void changeCellsFrameForPanningTranslation(platform::ui::Point d, platform::ui::Point p);
    void findCellsToResizeFromEdge(std::int64_t edge, platform::ui::Point d);
    double getChangeableLengthOfCell(const std::shared_ptr<COLResizeableView>& cell, std::int64_t edge,
                                     platform::ui::Point d);
    void changeAffectedCellsFrameByPanforEdge(std::int64_t edge, platform::ui::Point d, double allowance);
    void updateCellTouchedPartAfterPanningEnd();
    void adjustAffectedCellsFrameAfterPanning();
    static bool isEdgeDraggable(std::int64_t position, std::int64_t edge);

    // ---- swaps
    void handleLongPress(platform::ui::LongPressGestureRecognizer* g);
    void findLongPressedCellForTouchPoint(platform::ui::Point p);
    void cellPullingFromEdge(COLResizeableView* cell, std::int64_t edge) override;
    void updateLongPressCellForLongPressPanningForTranslation(platform::ui::Point d, platform::ui::Point p);
    void updateCellAfterLongPressEndWithTouchPoint(platform::ui::Point p);

    // Step animation seconds per point and snap reach, by device idiom.
    static double stepAnimationFactor();
    static double snapReach();

private:
    std::shared_ptr<COLResizeableView> makeCell(std::size_t index, const platform::ui::Rect& inner,
                                                const platform::graphics::ImagePtr& image);
    void setAllScrolling(bool enabled);
    void applyInsetChange(double oldBorder, double oldPadding);
};

} // namespace tintora
