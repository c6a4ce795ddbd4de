/*
 * Builds a crop and rotate tool from a photo view, a straighten dial, a ratio panel and a dark
 * surround, and keeps them in step. Touches on the photo or the dial come in as delegate calls,
 * which hide the surround while something moves and bring it back, fitted to the crop, when it
 * rests. Straightening goes to the photo view, while quarter turns are counted in m_turns and
 * shown as a transform of photoTweakParent. The crop rectangle drives the rest: the dial sits
 * under it and the hole is cut from it, so both are refreshed after it changes.
 */
#include "photoeditor/VRImageResizer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/GeometryStrings.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <numbers>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

std::shared_ptr<VRImageResizer> VRImageResizer::initWithImage(const platform::graphics::ImagePtr& image,
                                                              const ui::View& view) {
    auto resizer = ui::make<VRImageResizer>(view.bounds());
    resizer->userInteractionEnabled = true;
    resizer->createCropingToolInto(nullptr, image);
    return resizer;
}

std::shared_ptr<VRImageResizer> VRImageResizer::self() {
    return std::static_pointer_cast<VRImageResizer>(shared_from_this());
}

void VRImageResizer::createCropingToolInto(const ui::ViewPtr&, const platform::graphics::ImagePtr& image) {
    // A second build replaces the first one's pieces instead of stacking them.
    for (const auto& old : {photoTweakParent, std::static_pointer_cast<ui::View>(viewRotaionAngle),
                            std::static_pointer_cast<ui::View>(viewblurHole)})
        if (old) old->removeFromSuperview();
    // The rebuilt container starts without a transform, so the turn count has to start at zero
    // with it.
    m_turns = 0;

    // What the screen shows is what the output holds: every orientation, mirrored ones
    // included, is drawn upright once on entry.
    imgOriginal = image ? platform::graphics::ImageUtils::drawUpright(image) : nullptr;
    viewPhotoTweak = PhotoTweakView::initWithFrame(frame(), imgOriginal);
    viewPhotoTweak->calculateInsetFor(*this);
    viewPhotoTweak->setCustomDelegate(std::static_pointer_cast<PhotoTweakViewDelegate>(self()));
    viewPhotoTweak->activeImageEditingTool(true);
    viewPhotoTweak->setBackgroundColor(Color::fromBytes(30, 31, 31));
    viewPhotoTweak->opaque = true;

    photoTweakParent = ui::View::create(bounds());
    photoTweakParent->accessibilityIdentifier = "photoTweakParent";
    addSubview(photoTweakParent);
    // From here the photo view lives inside photoTweakParent, which already fills the bounds, so
    // its origin goes to zero.
    viewPhotoTweak->setFrame(Rect{{0, 0}, bounds().size});
    photoTweakParent->addSubview(viewPhotoTweak);
    viewPhotoTweak->adjustImagePositionForCenter({});

    setResizeToolPanel();
    setRotationAngle();
    setBlurHole();
    setInitialCroppintTool();
    // setBlurHole has just sent the surround to the back; sending the photo there after it leaves
    // the photo beneath the surround.
    sendSubviewToBack(photoTweakParent);
    if (resizeToolPanle && resizeToolPanle->superview() == this) bringSubviewToFront(resizeToolPanle);
}

void VRImageResizer::relayoutCropingTool() {
    if (!viewPhotoTweak) return;
    viewPhotoTweak->calculateInsetFor(*this);
    viewPhotoTweak->updateMasks(false);
    if (viewblurHole) {
        const double screenHeight = ui::Screen::main().bounds().height();
        const double top = superview() ? superview()->frame().y() : 0;
        viewblurHole->setFrame(Rect{0, -top, frame().width(), screenHeight});
        // A hidden surround keeps its old hole here; activeResizeTools and activeBlurEffect
        // rebuild the hole before they show it.
        if (!viewblurHole->isHidden()) createBlurHole();
    }
    if (viewRotaionAngle && !viewRotaionAngle->isHidden()) placeDialUnderCrop();
}

void VRImageResizer::setResizeToolPanel() {
    if (resizeToolPanle) return;
    resizeToolPanle = VRResizeToolPanel::initForParent(*this);
    resizeToolPanle->setCustomDelegate(std::static_pointer_cast<VRResizeToolPanelDelegate>(self()));
}

void VRImageResizer::setRotationAngle() {
    viewRotaionAngle = VRRotaionAngleView::initForCanvasFrame(frame());
    viewRotaionAngle->setHidden(true);
    viewRotaionAngle->setCustomDelegate(std::static_pointer_cast<VRRotaionAngleViewDelegate>(self()));
    addSubview(viewRotaionAngle);
}

void VRImageResizer::setBlurHole() {
    if (viewblurHole) viewblurHole->removeFromSuperview();
    const double screenHeight = ui::Screen::main().bounds().height();
    const double top = superview() ? superview()->frame().y() : 0;
    // The surround is as tall as the screen, not this view: with a superview 88 points down it
    // starts at -88.
    viewblurHole = VRBlurHoleView::initWithFrame(Rect{0, -top, frame().width(), screenHeight},
                                                 viewPhotoTweak->getCropFrame(), ui::BlurEffectStyle::Dark);
    activeBlurHole(false);
    addSubview(viewblurHole);
    sendSubviewToBack(viewblurHole);
}

void VRImageResizer::setInitialCroppintTool() {
    if (!shouldCroppingToolActiveInitially()) return;
    viewPhotoTweak->adjustImagePositionForCenter({});
    viewPhotoTweak->activeImageEditingTool(true);
    activeImageResizePanel(true);
}

void VRImageResizer::setResizableImage(const platform::graphics::ImagePtr& image) {
    // The turn count and the container's transform stay as they are, so a new photo appears under
    // the current turn.
    imgOriginal = image ? platform::graphics::ImageUtils::drawUpright(image) : nullptr;
    if (viewPhotoTweak) viewPhotoTweak->setImage(imgOriginal);
}

void VRImageResizer::parentViewDidAppear(bool) {
    activeResizeTools(true, 0.2);
}

std::shared_ptr<CropView> VRImageResizer::getImageContainerView() const {
    return viewPhotoTweak ? viewPhotoTweak->getImageContainerView() : nullptr;
}

void VRImageResizer::rotationValue(double radians) {
    increaseImageRotation(radians);
}

// ---------------------------------------------------------------- panel, dial, surround

void VRImageResizer::activeImageResizePanel(bool active) {
    if (!resizeToolPanle) return;
    if (active) {
        addSubview(resizeToolPanle);
    } else {
        resizeToolPanle->removeFromSuperview();
        activeRotationAngleView(false);
    }
}

Rect VRImageResizer::cropRectOnScreen() const {
    if (!viewPhotoTweak) return {};
    // Converting between the views takes in the container's turn and shrink, so the result is the
    // crop as it is seen after a turn.
    return viewPhotoTweak->convertRectTo(viewPhotoTweak->getActualCropFrame(), this);
}

void VRImageResizer::placeDialUnderCrop() {
    Rect dial = viewRotaionAngle->frame();
    dial.origin.y = cropRectOnScreen().maxY();
    viewRotaionAngle->setFrame(dial);
}

void VRImageResizer::activeRotationAngleView(bool active) {
    if (!viewRotaionAngle) return;
    if (active) {
        placeDialUnderCrop();
        bringSubviewToFront(viewRotaionAngle);
        if (resizeToolPanle && resizeToolPanle->superview() == this) bringSubviewToFront(resizeToolPanle);
        viewRotaionAngle->setHidden(false);
        viewRotaionAngle->setAlpha(kDialAlpha);
    } else {
        viewRotaionAngle->setAlpha(0);
        viewRotaionAngle->setHidden(true);
    }
}

void VRImageResizer::activeBlurHole(bool active) {
    if (!viewblurHole) return;
    // Other methods read the hidden flag to tell whether the surround is showing, so it is set
    // together with the alpha.
    viewblurHole->setHidden(!active);
    viewblurHole->setAlpha(active ? 1 : 0);
}

void VRImageResizer::toolsSettled() {
    if (viewPhotoTweak) viewPhotoTweak->endIgnoringTouches();
}

// Fades the dial and surround in or out, then lets touches through again. Fading out takes
// kToolsOutDuration, whatever duration is passed. The blocks hold the resizer strongly, so it
// lives until the fade ends.
void VRImageResizer::activeResizeTools(bool active, double duration) {
    auto me = self();
    if (active) {
        activeRotationAngleView(true);
        // The call above gave the dial its full alpha. Going back to 0 gives the fade a start, and
        // the block raises it to kDialAlpha again.
        viewRotaionAngle->setAlpha(0);
        createBlurHole();
        View::animateWithDuration(
            duration,
            [me] {
                me->activeBlurHole(true);
                me->activeRotationAngleView(true);
            },
            [me](bool) { me->toolsSettled(); });
    } else {
        View::animateWithDuration(
            kToolsOutDuration,
            [me] {
                me->activeRotationAngleView(false);
                me->activeBlurHole(false);
            },
            [me](bool) { me->toolsSettled(); });
    }
}

void VRImageResizer::createBlurHole() {
    if (!viewblurHole || !viewPhotoTweak) return;
    // The cropping path is given for an unturned tool whose surround starts `flTop` above
    // it; map it through the tool's actual placement so the hole follows turns too.
    auto path = viewPhotoTweak->getCroppingPath();
    path.apply(AffineTransform::translation(0, -viewPhotoTweak->ptInset.flTop));
    // Three converted points give the whole affine map: o is the shift, and ex - o and ey - o are
    // the images of the unit axes. For a clockwise quarter turn shrunk to 0.5 they are (0, 0.5)
    // and (-0.5, 0).
    const Point o = viewPhotoTweak->convertPointTo({0, 0}, viewblurHole.get());
    const Point ex = viewPhotoTweak->convertPointTo({1, 0}, viewblurHole.get());
    const Point ey = viewPhotoTweak->convertPointTo({0, 1}, viewblurHole.get());
    path.apply(AffineTransform{ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y});
    viewblurHole->createHoleToCroppedPath(path);
}

// Unlike activeResizeTools, this has no completion step, so it does not end the ignoring of
// touches.
void VRImageResizer::activeBlurEffect() {
    activeRotationAngleView(true);
    createBlurHole();
    auto me = self();
    View::animateWithDuration(0.5, 0.5, 0, [me] {
        me->activeRotationAngleView(true);
        me->activeBlurHole(true);
    });
}

// ---------------------------------------------------------------- straighten, ratio, reset, turn

void VRImageResizer::increaseImageRotation(double radians) {
    activeBlurHole(false);
    auto tweak = viewPhotoTweak;
    const bool grid = !boolReseting;
    View::animateWithDuration(0.05, [tweak, radians, grid] { tweak->increaseImageRotation(radians, grid); });
}

// The tools return only in the completion, because the dial's place and the hole are taken from
// the crop frame that the first block changes.
void VRImageResizer::selectedRatioSize(Size ratio) {
    activeResizeTools(false, 0.5);
    viewPhotoTweak->dismissGridLines();
    auto me = self();
    View::animateWithDuration(
        0.4, [me, ratio] { me->viewPhotoTweak->adjustFrameSizeForRatioSize(ratio); },
        [me, ratio](bool) {
            me->activeResizeTools(true, 0.5);
            if (me->ratioCallback) me->ratioCallback(platform::graphics::GeometryStrings::fromSize(ratio));
            me->viewPhotoTweak->enableEditingMode(true);
        });
}

void VRImageResizer::resetAllAction() {
    resetAll();
}

void VRImageResizer::resetAll() {
    boolReseting = true;
    activeResizeTools(false, 0.4);
    auto me = self();
    View::animateWithDuration(
        0.4, [me] { me->resetRequriedThings(); },
        [me](bool) {
            me->activeResizeTools(true, 0.4);
            // The flag drops before the callback runs, so a rotation started from there is passed
            // on with the grid on again.
            me->boolReseting = false;
            if (me->resetCallback) me->resetCallback();
            me->viewPhotoTweak->enableEditingMode(true);
        });
}

void VRImageResizer::resetRequriedThings() {
    // The count and the transform must be cleared together: the screen shows the transform, while
    // the output uses the count.
    m_turns = 0;
    photoTweakParent->setTransform(AffineTransform::identity());
    viewPhotoTweak->setImage(imgOriginal);
    viewPhotoTweak->resetAll();
    viewRotaionAngle->resetAll();
}

AffineTransform VRImageResizer::containerTransformFor(int turns) const {
    // Negative counts are brought into 0 to 3 as well: -1 becomes 3.
    turns = ((turns % 4) + 4) % 4;
    if (turns == 0 || !viewPhotoTweak) return AffineTransform::identity();
    const Size area = viewPhotoTweak->maximumCanvasSize;
    double k = 1;
    // An odd turn swaps the area's sides, so it is shrunk to fit: 400 by 600 gives k = 2/3, and
    // the turned 600 by 400 becomes 400 by about 267.
    if (turns % 2 == 1 && area.width > 0 && area.height > 0)
        k = std::min({1.0, area.width / area.height, area.height / area.width});
    // Turn about the crop area's centre rather than the container's, so the crop stays put.
    const Point c{bounds().width() / 2, viewPhotoTweak->centerY};
    // A view's transform acts about its centre, so d is the crop area's centre measured from
    // there. Moving by -d, scaling, turning and moving back by d leaves that point fixed.
    const Point d{c.x - photoTweakParent->center().x, c.y - photoTweakParent->center().y};
    return AffineTransform::translation(-d.x, -d.y)
        .concat(AffineTransform::scale(k, k))
        .concat(AffineTransform::rotation(turns * std::numbers::pi / 2))
        .concat(AffineTransform::translation(d.x, d.y));
}

int VRImageResizer::quarterTurns() const {
    return m_turns;
}

void VRImageResizer::imageRotateClockWiseAction() {
    // The count changes at once while the picture takes 0.5 seconds to follow, so an output made
    // during the turn already has the new orientation.
    m_turns = (m_turns + 1) % 4;
    auto me = self();
    const AffineTransform turned = containerTransformFor(m_turns);
    View::animateWithDuration(0.5, [me, turned] { me->photoTweakParent->setTransform(turned); });
    // The tools come back once the turn has had its 0.5 seconds. The weak pointer keeps this timer
    // from holding on to a resizer that has been dropped.
    platform::foundation::dispatch::main().after(0.5, [weak = std::weak_ptr<VRImageResizer>(me)] {
        auto self = weak.lock();
        if (!self) return;
        self->viewPhotoTweak->showImageEditor(true);
        self->activeResizeTools(true, 0.5);
        self->createBlurHole();
        self->activeBlurHole(true);
    });
}

void VRImageResizer::skipAction() {
    if (skipCallback) skipCallback();
}

// ---------------------------------------------------------------- delegates

void VRImageResizer::startImageResizing() {
    viewPhotoTweak->dismissGridLines();
    // A hidden surround means the tools are already away, so a repeated start does not run the
    // fade again.
    if (viewblurHole && !viewblurHole->isHidden()) activeResizeTools(false, 0.5);
}

void VRImageResizer::resizableImageFrameUpdated() {
    if (viewRotaionAngle) placeDialUnderCrop();
    activeResizeTools(true, 0.25);
}

void VRImageResizer::endImageResizing() {
    // A freely dragged crop need not match the ratio chosen before, so that choice is cleared.
    if (resizeToolPanle) resizeToolPanle->deselectAllRatio();
    viewPhotoTweak->enableEditingMode(true);
}

void VRImageResizer::imageWillStartMoving() {
    if (viewblurHole && !viewblurHole->isHidden()) activeBlurHole(false);
}

void VRImageResizer::imageDidEndMoving() {
    activeBlurEffect();
    viewPhotoTweak->enableEditingMode(true);
    viewPhotoTweak->dismissCropLines();
}

void VRImageResizer::rotationScaleAngleValue(double radians) {
    // Editing stays off while the dial turns, until rotationEnded switches it on again.
    viewPhotoTweak->enableEditingMode(false);
    increaseImageRotation(radians);
}

void VRImageResizer::rotationEnded() {
    activeBlurHole(true);
    // activeBlurHole made the surround opaque; starting from 0 lets the block below fade it in.
    viewblurHole->setAlpha(0);
    viewPhotoTweak->enableEditingMode(true);
    auto me = self();
    View::animateWithDuration(0.5, [me] {
        me->viewblurHole->setAlpha(1);
        me->viewPhotoTweak->dismissGridLines();
    });
}

} // namespace tintora
