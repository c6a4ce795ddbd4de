/*
 * Couples a rotating scroll view that holds the photo with an upright crop rectangle and four
 * masks. Touches near the crop border go to the crop view and the rest to the scroll view; their
 * callbacks return here and are passed on to the delegate. A finished crop drag or ratio change
 * starts a settle, which scales the crop rectangle to the canvas and zooms the photo to the same
 * region. The masks are derived from the crop rectangle, so they have to be laid out again
 * whenever it changes. A settle also blocks touches application-wide until endIgnoringTouches is
 * called.
 */
#include "photoeditor/PhotoTweakView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "ui/VRNColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::BezierPath;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

std::string tweakRectText(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.x(), r.y(), r.width(), r.height());
    return text;
}

// The bounding box of a w × h rectangle turned by `radians`.
Size tweakRotatedBox(double w, double h, double radians) {
    // The absolute values make the box the same for either turning direction: 100 x 50 turned by a
    // quarter turn gives 50 x 100.
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    return {c * w + s * h, s * w + c * h};
}

} // namespace

PhotoTweakView::PhotoTweakView(const Rect& frame, platform::graphics::ImagePtr img, double maxAngle)
    : View(frame), image(std::move(img)), maxRotationAngle(maxAngle) {}

PhotoTweakView::~PhotoTweakView() {
    // The touch block belongs to the application and would outlive this view, so one still held is
    // released here.
    if (m_ignoringTouches) ui::Application::shared().endIgnoringInteractionEvents();
}

std::shared_ptr<PhotoTweakView> PhotoTweakView::self() {
    return std::static_pointer_cast<PhotoTweakView>(shared_from_this());
}

// The views are built here and not in the constructor because self() needs the object to be owned
// by a shared pointer already.
void PhotoTweakView::didCreate() {
    accessibilityIdentifier = "viewPhotoTweak";
    const double w = frame().width(), h = frame().height();
    // A view shorter than the room the tools need still gets a canvas to show the photo in.
    maximumCanvasSize = {std::max(1.0, w - kSideRoom), std::max(1.0, h - kVerticalRoom)};
    Size photo = image ? image->size() : Size{1, 1};
    if (photo.width <= 0 || photo.height <= 0) photo = {1, 1};
    // The larger ratio makes the photo fit whole. In a 320 x 568 view the canvas is 300 x 388, so
    // a 3000 x 2000 photo gives f = max(10, 5.15) = 10 and an initial size of 300 x 200.
    const double f = std::max(photo.width / maximumCanvasSize.width, photo.height / maximumCanvasSize.height);
    initialCanvasSize = {photo.width / f, photo.height / f};
    // The settle later fits every crop rectangle into this area, whatever the photo's own
    // proportions.
    originalSize = maximumCanvasSize;
    centerY = (maximumCanvasSize.height + kSideRoom) * 0.5;

    scrollView = PhotoScrollView::create(Rect{0, 0, initialCanvasSize.width, initialCanvasSize.height});
    scrollView->accessibilityIdentifier = "photoScrollView";
    scrollView->setCenter({w * 0.5, centerY});
    scrollView->decelerationRate = 0.99;
    scrollView->bounces = true;
    scrollView->alwaysBounceVertical = true;
    scrollView->alwaysBounceHorizontal = true;
    scrollView->setAnchorPoint({0.5, 0.5});
    scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    scrollView->minimumZoomScale = 1;
    scrollView->maximumZoomScale = 10;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    // The photo has to stay visible outside the crop rectangle, under the masks, so the scroll
    // view must not cut it off.
    scrollView->setClipsToBounds(false);
    scrollView->setContentSize(scrollView->bounds().size);
    scrollView->szCropViewSize = scrollView->bounds().size;
    addSubview(scrollView);

    m_contentView = PhotoContentView::initWithImage(image);
    m_contentView->setFrame(scrollView->bounds());
    m_contentView->setBackgroundColor(platform::graphics::Color::clear());
    m_contentView->userInteractionEnabled = true;
    scrollView->photoContentView = m_contentView;
    scrollView->addSubview(m_contentView);

    cropView = CropView::initWithFrame(scrollView->frame());
    cropView->accessibilityIdentifier = "cropView";
    cropView->setCenter(scrollView->center());
    cropView->setDelegate(std::static_pointer_cast<CropViewDelegate>(self()));
    cropView->rectMaximum = Rect{-10, -10, maximumCanvasSize.width + 40, maximumCanvasSize.height + 40};
    addSubview(cropView);

    for (auto* mask : {&topMask, &leftMask, &bottomMask, &rightMask}) {
        *mask = ui::View::create();
        (*mask)->setBackgroundColor(VRNColor::maskColor());
        (*mask)->userInteractionEnabled = false;
        addSubview(*mask);
    }
    topMask->accessibilityIdentifier = "topMask";
    leftMask->accessibilityIdentifier = "leftMask";
    bottomMask->accessibilityIdentifier = "bottomMask";
    rightMask->accessibilityIdentifier = "rightMask";
    // The mask frames come from the crop view's hot area, so this can run only once the crop view
    // and all four masks exist.
    updateMasks(false);
    // The masks were added after the crop view and would otherwise lie over its border.
    bringSubviewToFront(cropView);
}

// Only stores the distances; the masks take them up at the next updateMasks. A resizer at y 64 and
// 440 high in a window 568 high gets a top and a bottom inset of 64 each. Edges beyond the window
// count as 0.
void PhotoTweakView::calculateInsetFor(const ui::View& resizer) {
    // The masks and the surround reach to the screen's edges: the insets are the distances
    // from the resizer's edges to the window's (to its superview's outside a window).
    const Rect f = resizer.frame();
    Rect outer;
    Rect inner = f;
    if (auto* window = resizer.window(); window && resizer.superview()) {
        outer = window->bounds();
        inner = resizer.superview()->convertRectTo(f, nullptr);
    } else if (auto* parent = resizer.superview()) {
        outer = Rect{{0, 0}, parent->bounds().size};
    } else {
        outer = f;
    }
    ptInset.flLeft = std::max(0.0, inner.x() - outer.x());
    ptInset.flTop = std::max(0.0, inner.y() - outer.y());
    ptInset.flRight = std::max(0.0, outer.maxX() - inner.maxX());
    ptInset.flBottom = std::max(0.0, outer.maxY() - inner.maxY());
    char line[128];
    std::snprintf(line, sizeof line, "INSET %f %f %f %f", ptInset.flTop, ptInset.flLeft, ptInset.flBottom,
                  ptInset.flRight);
    platform::foundation::log::debug(line);
}

// Splits touches by distance from the crop border: a band reaching kGrabDistance to both sides of
// it belongs to the crop view, everything else to the scroll view, so a pan may also start on a
// mask. When the crop view is too small to leave an inner part, its whole area resizes. Points
// outside this view's own bounds are not rejected.
ui::ViewPtr PhotoTweakView::hitTest(Point p, const ui::Event*) {
    if (isHidden() || !userInteractionEnabled || alpha() < 0.01) return nullptr;
    const Rect f = cropView->frame();
    const double g = CropView::kGrabDistance;
    const Rect outer{f.x() - g, f.y() - g, f.width() + 2 * g, f.height() + 2 * g};
    const Rect inner{f.x() + g, f.y() + g, f.width() - 2 * g, f.height() - 2 * g};
    const bool inInner = inner.width() > 0 && inner.height() > 0 && inner.contains(p);
    if (!cropView->isHidden() && outer.contains(p) && !inInner) return cropView;
    return scrollView;
}

// ---------------------------------------------------------------- commands

void PhotoTweakView::increaseImageRotation(double radians, bool withGridView) {
    setImageRotaionAngle(radians, withGridView);
}

// Turns the scroll view, not the crop rectangle. Its bounds then grow to the box that encloses the
// crop rectangle as seen from the turned frame, so a photo covering the bounds also covers the
// crop's corners. The angle is absolute and replaces the previous one.
void PhotoTweakView::setImageRotaionAngle(double a, bool withGridView) {
    updateMasks(false);
    if (withGridView) cropView->updateGridLines(false);
    angle = a;
    scrollView->setTransform(AffineTransform::rotation(a));

    const Rect crop = getActualCropFrame();
    const Size box = tweakRotatedBox(crop.width(), crop.height(), a);
    const Rect old = scrollView->bounds();
    const Point centre = scrollView->center();
    // The origin is shifted by half the size change, so the content point in the middle of the
    // view stays there while the bounds grow or shrink.
    const Point offset{old.x() + old.width() / 2 - box.width / 2,
                       old.y() + old.height() / 2 - box.height / 2};
    scrollView->setBounds(Rect{offset, box});
    scrollView->setCenter(centre);

    const Size content = scrollView->contentSize();
    // Without a manual zoom the photo is refitted at every turn. A manual zoom is kept while the
    // content exceeds the box on both axes; content 400 x 300 against a box 350 x 310 fails on
    // height, so the photo is refitted and the zoom follows the angle again.
    if (!manualZoomed || content.width / box.width <= 1 || content.height / box.height <= 1) {
        scrollView->minimumZoomScale = scrollView->zoomScaleToBound();
        scrollView->setZoomScaleAnimated(scrollView->zoomScaleToBound(), false);
        manualZoomed = false;
    }
    scrollView->checkScrollViewContentOffset();
}

void PhotoTweakView::adjustFrameSizeForRatioSize(Size ratio) {
    const Rect crop = getActualCropFrame();
    const double m = std::max(crop.width(), crop.height());
    const Point centre = cropView->center();
    cropView->setCropViewFrame(Rect{crop.x(), crop.y(), ratio.width * m, ratio.height * m});
    cropView->setCenter(centre);
    cropEnded(*cropView, false);
}

void PhotoTweakView::resetAll() {
    resetBtnTapped();
}

void PhotoTweakView::resetBtnTapped() {
    angle = 0;
    // The rotation goes first because the crop rectangle is taken from the scroll view's frame
    // further down, which has to be that of an upright view.
    scrollView->setTransform(AffineTransform::identity());
    const Point centre = scrollView->center();
    scrollView->setBounds(Rect{0, 0, initialCanvasSize.width, initialCanvasSize.height});
    scrollView->setCenter(centre);
    // Earlier offset checks may have raised the minimum above 1, so it is lowered before the zoom
    // returns to 1.
    scrollView->minimumZoomScale = 1;
    scrollView->setZoomScale(1, false);
    m_contentView->setFrame(scrollView->bounds());
    scrollView->setContentSize(scrollView->bounds().size);
    scrollView->setContentOffset({0, 0}, false);
    cropView->setCropViewFrame(scrollView->frame());
    cropView->setCenter(scrollView->center());
    updateMasks(false);
    cropView->dismissCropLines();
    cropView->dismissGridLines();
}

void PhotoTweakView::enableEditingMode(bool enabled) {
    cropView->boolDisableEditingMode = !enabled;
    // cropMoved switches scrolling off, and in this class only a call with true switches it on
    // again.
    scrollView->scrollEnabled = enabled;
}

// When inactive, the crop view is hidden, the masks turn clear and the scroll view clips, leaving
// just the part of the photo within its bounds. With the crop view hidden, hitTest sends all
// touches to the scroll view.
void PhotoTweakView::activeImageEditingTool(bool active) {
    cropView->setHidden(!active);
    activeMask(active);
    setClipsToBoundsOfScrollView(!active);
}

void PhotoTweakView::showImageEditor(bool show) {
    scrollView->setHidden(!show);
    cropView->setHidden(!show);
    activeMask(show);
}

void PhotoTweakView::activeMask(bool active) {
    // The masks are recoloured and not hidden, so updateMasks keeps their frames current either
    // way.
    for (const auto& mask : {topMask, leftMask, bottomMask, rightMask})
        mask->setBackgroundColor(active ? VRNColor::maskColor() : platform::graphics::Color::clear());
}

void PhotoTweakView::setClipsToBoundsOfScrollView(bool clips) {
    scrollView->setClipsToBounds(clips);
}

// Replaces only the displayed picture. The image field and the canvas sizes computed from it stay,
// as do angle, zoom and crop.
void PhotoTweakView::setImage(const platform::graphics::ImagePtr& img) {
    m_contentView->imageView->setImage(img);
}

void PhotoTweakView::adjustImagePositionForCenter(Point) {
    updateMasks(false);
}

void PhotoTweakView::dismissGridLines() {
    cropView->dismissGridLines();
}

void PhotoTweakView::dismissCropLines() {
    cropView->dismissCropLines();
}

void PhotoTweakView::updateCropLines(bool) {
    cropView->updateCropLines(false);
}

// Lays the masks like a pinwheel so that they meet without overlapping, since an overlap could
// darken twice. With no insets, a 320 x 568 view and a crop at (60, 100) of 200 x 150, the top
// mask spans x 0 to 260 above y 100, the right one x 260 to 320 down to y 250, the bottom one x 60
// to 320 below 250, and the left one x 0 to 60 below 100.
void PhotoTweakView::updateMasks(bool) {
    const Rect crop = getActualCropFrame();
    const double W = frame().width(), H = frame().height();
    const double L = crop.x(), T = crop.y(), R = L + crop.width(), B = T + crop.height();
    const auto& in = ptInset;
    topMask->setFrame(Rect{0, -in.flTop, R, T + in.flTop});
    leftMask->setFrame(Rect{-in.flLeft, T, L + in.flLeft, in.flBottom + H - T});
    bottomMask->setFrame(Rect{L, B, W - L, in.flBottom + H - B});
    rightMask->setFrame(Rect{R, -in.flTop, in.flRight + W - R, B + in.flTop});
    platform::foundation::log::debug("BLUR FRAME : PTS " + tweakRectText(frame()) + " => PT " +
                                     tweakRectText(scrollView->frame()) + " => CV " +
                                     tweakRectText(cropView->frame()) + " CGHot " +
                                     tweakRectText(cropView->cropHotArea->frame()));
}

Rect PhotoTweakView::getCropFrame() const {
    return cropView->frame();
}

// The hot area's frame is relative to the crop view, so the origins add up: a crop view at (40,
// 80) with a hot area at (10, 10) gives (50, 90). Layout and settle use this rectangle, not
// getCropFrame.
Rect PhotoTweakView::getActualCropFrame() const {
    const Rect f = cropView->frame();
    const Rect hot = cropView->cropHotArea->frame();
    return Rect{f.x() + hot.x(), f.y() + hot.y(), hot.width(), hot.height()};
}

// Measured against the point where the settle centres the crop rectangle. A rotated photo converts
// to its enclosing box, whose centre is still the photo's centre.
Point PhotoTweakView::photoTranslation() const {
    const Rect r = m_contentView->convertRectTo(m_contentView->bounds(), this);
    return {r.midX() - frame().width() * 0.5, r.midY() - centerY};
}

// Traces the crop rectangle with corners that stand out by 2 points over a length of 22. For a
// crop at (50, 60) of 100 x 100 and no top inset, the upper edge runs at y 58 from x 48 to 70, at
// y 60 up to x 130, and at y 58 again to x 152. The points keep their order only while the crop is
// more than 40 points wide and high.
BezierPath PhotoTweakView::getCroppingPath() const {
    const Rect crop = getActualCropFrame();
    const double X = crop.x() - 2, Y = ptInset.flTop + crop.y() - 2;
    const double w = crop.width() + 4, h = crop.height() + 4;
    const double R = X + w, B = Y + h;
    const Point points[] = {{X, Y}, {X + 22, Y}, {X + 22, Y + 2}, {R - 22, Y + 2}, {R - 22, Y},
                            {R, Y}, {R, Y + 22}, {R - 2, Y + 22}, {R - 2, B - 22}, {R, B - 22},
                            {R, B}, {R - 22, B}, {R - 22, B - 2}, {X + 22, B - 2}, {X + 22, B},
                            {X, B}, {X, B - 22}, {X + 2, B - 22}, {X + 2, Y + 22}, {X, Y + 22}};
    BezierPath path;
    path.moveTo(points[0]);
    for (std::size_t i = 1; i < std::size(points); ++i)
        path.lineTo(points[i]);
    path.close();
    char line[128];
    std::snprintf(line, sizeof line, "BLUR HOLE %f %f %f %f", X, Y, w, h);
    platform::foundation::log::debug(line);
    return path;
}

// ---------------------------------------------------------------- settle

void PhotoTweakView::endIgnoringTouches() {
    // The flag pairs each begin with exactly one end, so repeated calls are harmless to the
    // application's count.
    if (!m_ignoringTouches) return;
    m_ignoringTouches = false;
    ui::Application::shared().endIgnoringInteractionEvents();
}

void PhotoTweakView::cropMoved(CropView&) {
    updateMasks(false);
    // Keeps the photo still while the crop rectangle is being resized over it.
    scrollView->scrollEnabled = false;
    if (auto d = customDelegate()) d->startImageResizing();
}

// Starts the settle. The completion only informs the delegate and does not lift the touch block;
// that takes a call to endIgnoringTouches. If a block is already held, a further settle reuses it,
// so one release is enough.
void PhotoTweakView::cropEnded(CropView& crop, bool withTouch) {
    // Touches wait until the resizer's tools are back in.
    if (!m_ignoringTouches) {
        m_ignoringTouches = true;
        ui::Application::shared().beginIgnoringInteractionEvents();
    }
    crop.dismissCropLines();
    crop.dismissGridLines();
    auto me = self();
    auto cropPtr = cropView;
    View::animateWithDuration(
        kSettleDuration,
        [me, cropPtr, withTouch] { me->processCropEndedEventsForCropView(*cropPtr, withTouch); },
        [me](bool) {
            if (auto d = me->customDelegate()) d->resizableImageFrameUpdated();
        });
    // Sent without waiting for the animation, unlike resizableImageFrameUpdated, which comes from
    // its completion.
    if (withTouch)
        if (auto d = customDelegate()) d->endImageResizing();
}

// Scales the crop rectangle to the canvas and zooms the photo so the same region fills it. A 150 x
// 100 crop on a 300 x 388 canvas gives s = min(2, 3.88) = 2, hence 300 x 200. The lower bound on
// the sides prevents a division by zero.
void PhotoTweakView::processCropEndedEventsForCropView(CropView&, bool) {
    const Rect crop = getActualCropFrame();
    const double hw = std::max(crop.width(), 1e-6), hh = std::max(crop.height(), 1e-6);
    const double s = std::min(originalSize.width / hw, originalSize.height / hh);
    const double nw = s * hw, nh = s * hh;
    const Size box = tweakRotatedBox(nw, nh, angle);

    // The region must be read before the scroll view or the crop view changes, because the
    // conversion depends on the current zoom, offset and angle.
    const Rect z = convertRectTo(crop, m_contentView.get());
    double zw = z.width() - 0.001, zh = z.height() - 0.001;
    const double limit = scrollView->szCropViewSize.width;
    // Both sides shrink by the same factor, so the region keeps its proportions: with a limit of
    // 300, a width of 360 becomes 299.999.
    if (zw >= limit && zw > 0) {
        const double k = (limit - 0.001) / zw;
        zw *= k;
        zh *= k;
    }

    const Rect old = scrollView->bounds();
    const Point centre = scrollView->center();
    scrollView->setBounds(Rect{old.x() + old.width() / 2 - box.width / 2,
                               old.y() + old.height() / 2 - box.height / 2, box.width, box.height});
    scrollView->setCenter(centre);

    const Point zc = z.center();
    // Not animated here because cropEnded already runs this method inside an animation block.
    scrollView->zoomToRectAnimated(Rect{zc.x - zw / 2, zc.y - zh / 2, zw, zh}, false);
    char line[64];
    std::snprintf(line, sizeof line, "Zoom scale at middle: %f", scrollView->zoomScale());
    platform::foundation::log::debug(line);

    cropView->setCropViewFrame(Rect{0, 0, nw, nh});
    cropView->setCenter({frame().width() * 0.5, centerY});
    // Makes later rotations keep this zoom for as long as the photo still covers the turned box.
    manualZoomed = true;
    updateMasks(false);

    const Size content = scrollView->contentSize();
    // Zooms in further if the photo falls short on either axis: a box of 300 x 200 over content of
    // 250 x 240 gives r = max(0.83, 1.2) = 1.2, so a zoom of 1.5 becomes 1.8.
    const double r = std::max(box.height / content.height, box.width / content.width);
    if (r > 1) {
        scrollView->setZoomScaleAnimated(r * scrollView->zoomScale(), false);
        scrollView->checkScrollViewContentOffset();
    }
    std::snprintf(line, sizeof line, "Zoom scale at end: %f", scrollView->zoomScale());
    platform::foundation::log::debug(line);
    // Stored last, since the limit above has to come from the size before this settle.
    scrollView->szCropViewSize = {nw, nh};
}

// ---------------------------------------------------------------- scroll view delegate

std::shared_ptr<ui::View> PhotoTweakView::viewForZoomingInScrollView(ui::ScrollView*) {
    return m_contentView;
}

void PhotoTweakView::scrollViewWillBeginZooming(ui::ScrollView*, ui::View*) {
    updateCropLines(false);
}

void PhotoTweakView::scrollViewWillBeginDragging(ui::ScrollView*) {
    updateCropLines(false);
}

void PhotoTweakView::scrollViewDidScroll(ui::ScrollView*) {
    // Sent on every scroll callback, not just the first of a movement, so the delegate has to cope
    // with repeats.
    if (auto d = customDelegate()) d->imageWillStartMoving();
}

void PhotoTweakView::scrollViewDidEndZooming(ui::ScrollView*, ui::View*, double) {
    // From here on, rotation respects the user's zoom until the photo no longer covers the box.
    manualZoomed = true;
    updateCropLines(false);
    if (auto d = customDelegate()) d->imageDidEndMoving();
}

void PhotoTweakView::scrollViewDidEndDragging(ui::ScrollView*, bool willDecelerate) {
    if (auto d = customDelegate()) d->imageDidEndMoving();
    // If the photo glides on, the lines stay until scrollViewDidEndDecelerating; the delegate then
    // hears imageDidEndMoving twice, at release and at rest.
    if (!willDecelerate) dismissCropLines();
}

void PhotoTweakView::scrollViewDidEndDecelerating(ui::ScrollView*) {
    if (auto d = customDelegate()) d->imageDidEndMoving();
    dismissCropLines();
}

} // namespace tintora
