#pragma once
// The whole crop tool for one image: the crop and rotate view inside a container that
// takes the quarter turns, the ratio panel, the straighten dial, and a dark surround with a
// hole around the crop rectangle. It listens to all three, moves the dial and surround out
// while something moves and back in when it settles, and renders the cropped image.

#include "photoeditor/PhotoTweakView.h"
#include "photoeditor/VRBlurHoleView.h"
#include "photoeditor/VRResizeToolPanel.h"
#include "photoeditor/VRRotaionAngleView.h"

#include <functional>
#include <string>

namespace tintora {

// What the output image is made from, read from the crop and rotate view.
struct CropTransformInput {
    platform::graphics::ImagePtr source;       // upright
    platform::graphics::Point translation;     // t: photo centre − crop centre, points
    double angle = 0;                          // a, radians, clockwise on screen
    double zoomX = 1, zoomY = 1;               // zx, zy
    platform::graphics::Size contentFrameSize; // cw × ch: the photo as displayed now
    platform::graphics::Size cropSize;         // kw × kh
    platform::graphics::Size imageViewSize;    // iw × ih: the photo as displayed at zoom 1
    int quarterTurns = 0;                      // clockwise, 0…3
};

class VRImageResizer : public platform::ui::View,
                       public PhotoTweakViewDelegate,
                       public VRResizeToolPanelDelegate,
                       public VRRotaionAngleViewDelegate {
public:
    static constexpr double kToolsOutDuration = 0.05;
    static constexpr double kDialAlpha = 0.7;

    using View::View;
    static std::shared_ptr<VRImageResizer> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRImageResizer>(frame);
    }
    // Bounds of `view`, touches on, the tool built for `image`.
    static std::shared_ptr<VRImageResizer> initWithImage(const platform::graphics::ImagePtr& image,
                                                         const platform::ui::View& view);
    std::string className() const override { return "VRImageResizer"; }

    platform::ui::ViewPtr photoTweakParent;
    std::shared_ptr<PhotoTweakView> viewPhotoTweak;
    std::shared_ptr<VRRotaionAngleView> viewRotaionAngle;
    std::shared_ptr<VRBlurHoleView> viewblurHole;
    std::shared_ptr<VRResizeToolPanel> resizeToolPanle;
    platform::graphics::ImagePtr imgOriginal;
    bool boolReseting = false;
    std::function<void()> skipCallback;
    std::function<void()> resetCallback;
    std::function<void(const std::string&)> ratioCallback;

    // Builds the tool for the image (the view argument is not used). A second call
    // replaces the first tool.
    void createCropingToolInto(const platform::ui::ViewPtr& view, const platform::graphics::ImagePtr& image);
    bool isToolBuilt() const { return viewPhotoTweak != nullptr; }
    // Lays a built tool out again for the screen (after the screen reappears), keeping the crop.
    void relayoutCropingTool();
    virtual bool shouldCroppingToolActiveInitially() const { return false; }
    void setResizableImage(const platform::graphics::ImagePtr& image);
    void parentViewDidAppear(bool animated);
    platform::graphics::ImagePtr getCropImage();
    std::shared_ptr<CropView> getImageContainerView() const;
    void rotationValue(double radians);

    void activeImageResizePanel(bool active);
    void activeRotationAngleView(bool active);
    void activeBlurHole(bool active);
    void activeResizeTools(bool active, double duration);
    void setBlurHole();
    void createBlurHole();
    void activeBlurEffect();
    void increaseImageRotation(double radians);
    void resetAll();
    // Clockwise quarter turns the container holds, 0…3.
    int quarterTurns() const;
    // The crop rectangle as shown, in this view's coordinates (quarter turns included).
    platform::ui::Rect cropRectOnScreen() const;
    // What `getCropImage` renders from, read now.
    CropTransformInput cropTransformInput() const;

    // The output image of the crop (the 7-step recipe: size, mapping, quarter turns).
    static platform::graphics::ImagePtr newTransformedImage(const CropTransformInput& input);
    // Output size before quarter turns.
    static platform::graphics::Size outputSizeFor(const CropTransformInput& input);
    // Where each pixel of the output lands in the source: output positions (pixel i's centre
    // at i + 0.5) to source pixel positions (pixel centres at whole numbers).
    static platform::graphics::AffineTransform outputToSourceMapping(const CropTransformInput& input);

    // ---- PhotoTweakViewDelegate
    void startImageResizing() override;
    void resizableImageFrameUpdated() override;
    void endImageResizing() override;
    void imageWillStartMoving() override;
    void imageDidEndMoving() override;
    // ---- VRResizeToolPanelDelegate
    void selectedRatioSize(platform::graphics::Size ratio) override;
    void resetAllAction() override;
    void imageRotateClockWiseAction() override;
    void skipAction() override;
    // ---- VRRotaionAngleViewDelegate
    void rotationScaleAngleValue(double radians) override;
    void rotationEnded() override;

private:
    std::shared_ptr<VRImageResizer> self();
    void setResizeToolPanel();
    void setRotationAngle();
    void setInitialCroppintTool();
    void resetRequriedThings();
    void placeDialUnderCrop();
    void toolsSettled();
    // The container's transform for `turns` clockwise quarter turns about the crop area's
    // centre, shrunk so that the turned crop area fits the screen.
    platform::graphics::AffineTransform containerTransformFor(int turns) const;
    int m_turns = 0;
};

} // namespace tintora
