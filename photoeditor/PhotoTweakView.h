#pragma once
// The working surface of the crop tool: the photo in a zoomable, pannable scroll view that
// can be straightened by any angle, the crop rectangle over it, four masks darkening
// everything outside the crop rectangle, and the settle that re-fits the crop rectangle to
// the crop area after every change while keeping the photo under the whole crop rectangle.
// All frames are in this view's coordinates; W × H is its size.

#include "photoeditor/CropView.h"
#include "photoeditor/PhotoScrollView.h"
#include "photoeditor/PhotoTweakViewDelegate.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace tintora {

struct PhotoTweakInset {
    double flTop = 0;
    double flBottom = 0;
    double flLeft = 0;
    double flRight = 0;
};

class PhotoTweakView : public platform::ui::View,
                       public platform::ui::ScrollViewDelegate,
                       public CropViewDelegate {
public:
    static constexpr double kSideRoom = 20;      // width W − 20 of the crop area
    static constexpr double kVerticalRoom = 180; // height H − 180 of the crop area
    static constexpr double kSettleDuration = 0.4;

    PhotoTweakView(const platform::ui::Rect& frame, platform::graphics::ImagePtr image,
                   double maxRotationAngle);
    static std::shared_ptr<PhotoTweakView> initWithFrame(const platform::ui::Rect& frame,
                                                         const platform::graphics::ImagePtr& image) {
        return platform::ui::make<PhotoTweakView>(frame, image, 0.5);
    }
    ~PhotoTweakView() override;
    std::string className() const override { return "PhotoTweakView"; }
    void didCreate() override;

    platform::graphics::ImagePtr image;
    std::shared_ptr<PhotoScrollView> scrollView;
    std::shared_ptr<PhotoContentView> photoContentView() const { return m_contentView; }
    std::shared_ptr<CropView> cropView;
    platform::ui::ViewPtr topMask, leftMask, bottomMask, rightMask;
    double angle = 0;
    platform::ui::Size maximumCanvasSize;
    platform::ui::Size originalSize;
    platform::ui::Size initialCanvasSize;
    double centerY = 0;
    bool manualZoomed = false;
    PhotoTweakInset ptInset;
    double maxRotationAngle = 0.5;

    std::shared_ptr<PhotoTweakViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<PhotoTweakViewDelegate>& d) { m_delegate = d; }

    // How far the screen reaches beyond `resizer` on each side.
    void calculateInsetFor(const platform::ui::View& resizer);

    platform::ui::ViewPtr hitTest(platform::ui::Point p, const platform::ui::Event* event) override;

    // ---- commands from the resizer
    void increaseImageRotation(double radians, bool withGridView);
    void setImageRotaionAngle(double radians, bool withGridView);
    void adjustFrameSizeForRatioSize(platform::ui::Size ratio);
    void resetAll();
    void resetBtnTapped();
    void enableEditingMode(bool enabled);
    void activeImageEditingTool(bool active);
    void showImageEditor(bool show);
    void activeMask(bool active);
    void setClipsToBoundsOfScrollView(bool clips);
    void setImage(const platform::graphics::ImagePtr& image);
    void adjustImagePositionForCenter(platform::ui::Point unused);
    void dismissGridLines();
    void dismissCropLines();
    void updateCropLines(bool animated);
    void updateMasks(bool animated);
    platform::ui::Rect getCropFrame() const;
    platform::ui::Rect getActualCropFrame() const;
    std::shared_ptr<CropView> getImageContainerView() const { return cropView; }
    // The photo centre's offset from the crop centre, in points.
    platform::ui::Point photoTranslation() const;
    // The hole of the blurred surround, in the surround's coordinates.
    platform::graphics::BezierPath getCroppingPath() const;

    // The settle after a crop drag or a ratio change.
    void processCropEndedEventsForCropView(CropView& cropView, bool withTouch);
    // Ends the application's touch block if a settle started one.
    void endIgnoringTouches();
    bool isIgnoringTouches() const { return m_ignoringTouches; }

    // ---- scroll view delegate
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView* sv) override;
    void scrollViewWillBeginZooming(platform::ui::ScrollView* sv, platform::ui::View* view) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView* sv) override;
    void scrollViewDidScroll(platform::ui::ScrollView* sv) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView* sv, platform::ui::View* view,
                                 double scale) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* sv, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* sv) override;

    // ---- crop view delegate
    void cropMoved(CropView& cropView) override;
    void cropEnded(CropView& cropView, bool withTouch) override;

private:
    std::shared_ptr<PhotoTweakView> self();
    std::shared_ptr<PhotoContentView> m_contentView;
    std::weak_ptr<PhotoTweakViewDelegate> m_delegate;
    bool m_ignoringTouches = false;
};

} // namespace tintora
