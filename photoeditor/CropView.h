#pragma once
// The crop rectangle the user drags. Its frame is the crop rectangle grown by a 20-point
// touch margin; `cropHotArea` is the crop rectangle itself, with a thin border, corner
// brackets just outside its corners, rule-of-thirds crop lines shown while something moves
// and a finer grid shown while the photo is straightened. A one-finger drag near a corner
// moves that corner, near an edge that edge, within a minimum size and `rectMaximum`.

#include "photoeditor/CropCornerView.h"
#include "photoeditor/CropViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class CropView : public platform::ui::View {
public:
    static constexpr double kTouchMargin = 20;
    // Distance from a corner or edge of the frame within which a touch picks it.
    static constexpr double kGrabDistance = 40;
    // A dragged frame side never becomes this short or shorter.
    static constexpr double kMinimumFrameSide = 100;
    static constexpr std::uint64_t kBarNone = 8;

    explicit CropView(const platform::ui::Rect& cropRect);
    static std::shared_ptr<CropView> initWithFrame(const platform::ui::Rect& cropRect) {
        return platform::ui::make<CropView>(cropRect);
    }
    std::string className() const override { return "CropView"; }
    void didCreate() override;

    platform::ui::ViewPtr cropHotArea;
    std::shared_ptr<CropCornerView> upperLeft, upperRight, lowerRight, lowerLeft;
    std::vector<platform::ui::ViewPtr> horizontalCropLines, verticalCropLines;
    std::vector<platform::ui::ViewPtr> horizontalGridLines, verticalGridLines;
    bool cropLinesDismissed = true;
    bool gridLinesDismissed = true;
    std::uint64_t barType = kBarNone;
    bool boolDisableEditingMode = false;
    platform::ui::Point previousLocation;
    platform::ui::Rect rectMaximum;
    // The smallest frame side a drag may leave: 100 points, or less when the crop area
    // itself is smaller.
    double minimumFrameSide() const;

    std::shared_ptr<CropViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CropViewDelegate>& d) { m_delegate = d; }

    // The crop rectangle r (superview coordinates): frame = r grown by the margin.
    void setCropViewFrame(const platform::ui::Rect& r);

    std::uint64_t selectCroopingBarTypeFor(platform::ui::Point p);
    platform::ui::Rect getUpdatedWidthToFrame(platform::ui::Rect frame, double dx, bool originChange) const;
    platform::ui::Rect getUpdatedHeightToFrame(platform::ui::Rect frame, double dy, bool originChange) const;

    void updateCropLines(bool animated);
    void updateGridLines(bool animated);
    static void updateLines(const std::vector<platform::ui::ViewPtr>& lines, bool horizontal,
                            platform::ui::Size hotSize);
    void showCropLines();
    void showGridLines();
    void dismissCropLines();
    void dismissGridLines();

    void touchesBegan(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesMoved(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesEnded(const std::set<platform::ui::Touch*>& touches,
                      const platform::ui::Event* event) override;
    void touchesCancelled(const std::set<platform::ui::Touch*>& touches,
                          const platform::ui::Event* event) override;

    // A drag step by (dx, dy) on the current bar, as a touch move applies it.
    void applyDrag(double dx, double dy);

private:
    void layoutAllLines();
    void reportEnded();

    std::weak_ptr<CropViewDelegate> m_delegate;
};

} // namespace tintora
