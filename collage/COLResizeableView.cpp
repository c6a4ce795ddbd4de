/*
 * Shows a photo in a collage cell that can be resized by its sides, zoomed by pinch and panned by
 * scrolling. The image view sits in a scroll view inside a clipping container, with the selection
 * frame and handles above it. Fitting, zooming and resizing change the image view's frame first;
 * updateScrollViewContentSizeAndInset then derives the pan range from it, so leaving out that call
 * makes the range stale. Side resizes go through moveSide, which notes the photo's size before the
 * cell changes. Pulls past a photo edge reach customDelegate only during a drag.
 */
#include "collage/COLResizeableView.h"

#include "collage/COLDataController.h"
#include "collage/CollageEditorGeometry.h"

#include "platform/foundation/Log.h"
#include "ui/VRNColor.h"

#include <cmath>
#include <cstdio>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;

namespace {
// Differences in width or height up to this size count as rounding in
// updateImageViewFrameAfterEdgeResize, not as a resize.
constexpr double kGridCellEpsilon = 1.1920928955078125e-6;
constexpr double kHandleThickness = 4;
constexpr double kHandleLength = 30;

// While a replacement photo is being chosen, pinching is ignored and showBorder draws a thicker
// outline without handles.
bool replacePickerOpen() {
    return COLDataController::shared()->boolIsImageReplaceScreenActive;
}
} // namespace

Color COLResizeableView::outlineColor() {
    return VRNColor::colorWithHexaValue("EC008C", 1);
}

void COLResizeableView::didCreate() {
    viewImgViewContainer = View::create(bounds());
    viewImgViewContainer->accessibilityIdentifier = "viewImgViewContainer";
    viewScroll = ScrollView::create(bounds());
    viewScroll->showsHorizontalScrollIndicator = false;
    viewScroll->showsVerticalScrollIndicator = false;
    viewScroll->accessibilityIdentifier = "viewScroll";
    imgView = make<COLGridImageView>(Rect());
    imgView->contentMode = ContentMode::ScaleToFill;
    imgView->accessibilityIdentifier = "imgView";
    viewScroll->addSubview(imgView);
    viewImgViewContainer->addSubview(viewScroll);
    addSubview(viewImgViewContainer);

    viewBorder = View::create(bounds());
    // Touches have to reach the scroll view below, so neither this overlay nor the handles inside
    // it may take them.
    viewBorder->userInteractionEnabled = false;
    viewBorder->setHidden(true);
    auto handle = [&] {
        auto h = make<ImageView>(Rect());
        h->setBackgroundColor(Color::white());
        h->setCornerRadius(kHandleThickness / 2);
        h->setBorderWidth(0.5);
        h->setBorderColor(outlineColor());
        viewBorder->addSubview(h);
        return h;
    };
    imgViewBorderLeft = handle();
    imgViewBorderTop = handle();
    imgViewBorderRight = handle();
    imgViewBorderBottom = handle();
    addSubview(viewBorder);
    initialize();
    layoutParts();
}

void COLResizeableView::initialize() {
    viewImgViewContainer->setClipsToBounds(true);
    setGesture(*this);
}

void COLResizeableView::setGesture(View& view) {
    view.userInteractionEnabled = true;
    // The cell holds the recogniser, so its handler refers back weakly to avoid a cycle.
    std::weak_ptr<View> weakSelf = shared_from_this();
    m_pinch = PinchGestureRecognizer::create([weakSelf](PinchGestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<COLResizeableView>(weakSelf.lock())) self->detectPinch(g);
    });
    m_pinch->delegate = std::dynamic_pointer_cast<GestureRecognizerDelegate>(shared_from_this());
    // A pinch needs two touches, and a view passes on only one by default.
    view.multipleTouchEnabled = true;
    view.addGestureRecognizer(m_pinch);
}

void COLResizeableView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    layoutParts();
}

// Places the fixed parts only; whoever changes the size must refit the photo afterwards. A cell of
// 200 x 100 puts the left handle at (0, 35), the right at (196, 35), the top at (85, 0) and the
// bottom at (85, 96).
void COLResizeableView::layoutParts() {
    // setFrame can run before didCreate has built the parts; didCreate does the layout itself at
    // its end.
    if (!viewImgViewContainer) return;
    Rect b(0, 0, bounds().width(), bounds().height());
    viewImgViewContainer->setFrame(b);
    viewScroll->setFrame(b);
    viewBorder->setFrame(b);
    double w = b.width(), h = b.height();
    imgViewBorderLeft->setFrame(Rect(0, h / 2 - kHandleLength / 2, kHandleThickness, kHandleLength));
    imgViewBorderRight->setFrame(
        Rect(w - kHandleThickness, h / 2 - kHandleLength / 2, kHandleThickness, kHandleLength));
    imgViewBorderTop->setFrame(Rect(w / 2 - kHandleLength / 2, 0, kHandleLength, kHandleThickness));
    imgViewBorderBottom->setFrame(
        Rect(w / 2 - kHandleLength / 2, h - kHandleThickness, kHandleLength, kHandleThickness));
}

double COLResizeableView::imageViewScale() const {
    if (auto v = imgView->valueForKeyPath("transform.scale"))
        if (auto d = std::get_if<double>(&*v)) return *d;
    return 1;
}

// Sets the photo's frame while keeping its zoom. A frame cannot be assigned under a transform, so
// the size is divided by the scale and the centre is put where the anchor point falls. With scale
// 2, anchor (0.5, 0.5) and a target of (0, 0, 300, 200), the bounds become 150 x 100 and the
// centre (150, 100).
void COLResizeableView::setImageViewFrame(const Rect& f) {
    AffineTransform t = imgView->transform();
    if (t.isIdentity()) {
        imgView->setFrame(f);
        return;
    }
    double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    if (sx <= 0 || sy <= 0) return;
    Point anchor = imgView->anchorPoint();
    imgView->setBounds(Rect(imgView->bounds().origin, Size{f.width() / sx, f.height() / sy}));
    imgView->setCenter({f.x() + anchor.x * f.width(), f.y() + anchor.y * f.height()});
}

// The frame first takes the photo's own size because resetImageFrame reads the proportions from
// it. A null image gives a zero size, which fitAspectFill leaves unfitted.
void COLResizeableView::setImage(const platform::graphics::ImagePtr& image) {
    imgCell = image;
    Size s = image ? image->size() : Size{0, 0};
    setImageViewFrame(Rect(0, 0, s.width, s.height));
    imgView->setImage(image);
    imgView->tag = tag;
    resetImageFrame();
    updateScrollViewContentSizeAndInset();
}

// Scales a photo of a x b to the smallest size that covers the cell, keeping its proportions, and
// centres it. For 400 x 300 in a cell of 200 x 100, e is 3 and gives 133.3 x 100; that is too
// narrow, so both sides grow by 1.5 to 200 x 150.
void COLResizeableView::fitAspectFill(double a, double b) {
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    // A photo or a cell without area cannot be fitted (and would divide by zero).
    if (a <= 0 || b <= 0 || sw <= 0 || sh <= 0) return;
    double e = sw < sh ? b / sh : (a <= b ? a / sw : b / sh);
    a /= e;
    b /= e;
    if (a < sw) {
        b *= sw / a;
        a = sw;
    }
    if (b < sh) {
        a *= sh / b;
        b = sh;
    }
    setImageViewFrame(Rect(0, 0, a, b));
    imgView->setCenter(viewScroll->center());
}

void COLResizeableView::resetImageFrame() {
    Rect f = imgView->frame();
    fitAspectFill(f.width(), f.height());
}

// Lets the user pan exactly to the photo's edges although its origin is usually negative. A 200 x
// 150 photo centred in a 200 x 100 cell has y = -25, so the top inset is 25 and the bottom -25.
// The offset then runs from -25 to 150 - 100 - 25 = 25, which shows the photo from its top to its
// bottom edge.
void COLResizeableView::updateScrollViewContentSizeAndInset() {
    Rect f = imgView->frame();
    viewScroll->setContentSize(f.size);
    viewScroll->setContentInset(EdgeInsets{-f.y(), -f.x(), f.y(), f.x()});
}

// Starts over from the photo's own size: zoom, turn and shifted anchor are dropped. The transform
// must be identity before fitting, so that the frame can be set directly.
void COLResizeableView::updateImageViewFrameAfterLayoutChange() {
    imgView->setAnchorPoint({0.5, 0.5});
    imgView->setTransform(AffineTransform::identity());
    Size s = imgView->image() ? imgView->image()->size() : Size{0, 0};
    fitAspectFill(s.width, s.height);
    updateScrollViewContentSizeAndInset();
}

// Fits the photo unturned, then puts the saved transform back. The pan range is computed after
// that, since it depends on the frame of the turned photo.
void COLResizeableView::updateImageViewFrameAfterRotateAndFlip() {
    AffineTransform t = imgView->transform();
    imgView->setTransform(AffineTransform::identity());
    Size s = imgView->image() ? imgView->image()->size() : Size{0, 0};
    imgView->setFrame(Rect(0, 0, s.width, s.height));
    resetImageFrame();
    imgView->setTransform(t);
    updateScrollViewContentSizeAndInset();
    // The turned photo has new edges: a pan past them would leave part of the cell empty.
    viewScroll->setContentOffset(collagegeometry::offsetWithinPhoto(
        viewScroll->contentOffset(), imgView->frame(), viewScroll->bounds().size));
}

// Keeps the user's zoom as long as the photo still covers the cell in both directions; otherwise
// drops the transform and fits again.
void COLResizeableView::updateImageViewFrame() {
    Rect f = imgView->frame();
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    if (!(f.width() >= sw && f.height() >= sh)) {
        imgView->setTransform(AffineTransform::identity());
        resetImageFrame();
    }
    updateScrollViewContentSizeAndInset();
    updateImgViewAnchorPoint();
}

// Makes the photo point at the cell's middle the anchor, so later scaling works around that
// middle. For a photo at (-20, 0) sized 200 x 100 in a 100 x 100 cell, the anchor is (70 / 200, 50
// / 100) = (0.35, 0.5). Centring that anchor leaves the photo where it was: 50 - 0.35 * 200 = -20.
// A positive origin is first pulled back to 0.
void COLResizeableView::updateImgViewAnchorPoint() {
    Rect f = imgView->frame();
    if (f.width() <= 0 || f.height() <= 0) return;
    double x = f.x() > 0 ? 0 : f.x(), y = f.y() > 0 ? 0 : f.y();
    if (x != f.x() || y != f.y()) setImageViewFrame(Rect(x, y, f.width(), f.height()));
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    imgView->setAnchorPoint({(sw * 0.5 - x) / f.width(), (sh * 0.5 - y) / f.height()});
    imgView->setCenter(viewScroll->center());
}

// The photo's size must be stored before setFrame, because updateImageViewFrameAfterEdgeResize
// compares against it to find what the resize changed.
void COLResizeableView::moveSide(const Rect& r) {
    Rect f = imgView->frame();
    flImgViewPreviousWidth = f.width();
    flImgViewPreviousHeight = f.height();
    setFrame(r);
    updateImageViewFrameAfterEdgeResize();
}

// Moves the origin and shortens the width by the same amount, so the right side stays put: x = 10,
// width 100 and t = 5 give x = 15, width 95 and still end at 110. The top side works likewise.
void COLResizeableView::resizeFromLeftByTranslation(double t) {
    Rect f = frame();
    moveSide(Rect(f.x() + t, f.y(), f.width() - t, f.height()));
}
// The origin stays fixed and a positive t enlarges the cell, whereas on the left and top sides a
// positive t shrinks it.
void COLResizeableView::resizeFromRightByTranslation(double t) {
    Rect f = frame();
    moveSide(Rect(f.x(), f.y(), f.width() + t, f.height()));
}
void COLResizeableView::resizeFromTopByTranslation(double t) {
    Rect f = frame();
    moveSide(Rect(f.x(), f.y() + t, f.width(), f.height() - t));
}
void COLResizeableView::resizeFromBottomByTranslation(double t) {
    Rect f = frame();
    moveSide(Rect(f.x(), f.y(), f.width(), f.height() + t));
}
void COLResizeableView::resizeFrameToRect(const Rect& r) {
    moveSide(r);
}

void COLResizeableView::updateImageViewFrameAfterEdgeResize() {
    double pw = flImgViewPreviousWidth, ph = flImgViewPreviousHeight;
    Rect f = imgView->frame();
    double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    char line[160];
    std::snprintf(line, sizeof line, "%f %f %f %f", pw, ph, w, h);
    platform::foundation::log::debug(line);
    // Restores the proportions if the resize changed one side of the photo, and spreads the
    // correction evenly around its middle. From 200 x 100 to a width of 220, the height becomes
    // 110 and y moves up by 5. The check for positive sizes keeps the divisions valid.
    if (pw > 0 && ph > 0) {
        if (std::fabs(pw - w) > kGridCellEpsilon)
            setImageViewFrame(Rect(x, y - (w / pw * ph - ph) / 2, w, w / pw * ph));
        else if (std::fabs(ph - h) > kGridCellEpsilon)
            setImageViewFrame(Rect(x - (pw * h / ph - pw) / 2, y, pw * h / ph, h));
    }
    f = imgView->frame();
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    // A photo narrower than the cell is scaled up on top of its present transform and centred
    // across: width 160 in a cell of 200 gives a factor of 1.25. The height is looked at only when
    // the width suffices.
    if (f.width() > 0 && f.width() < sw) {
        imgView->setTransform(imgView->transform().scaled(sw / f.width(), sw / f.width()));
        imgView->setCenter({viewScroll->center().x, imgView->center().y});
    } else if (f.height() > 0 && f.height() < sh) {
        imgView->setTransform(imgView->transform().scaled(sh / f.height(), sh / f.height()));
        imgView->setCenter({imgView->center().x, viewScroll->center().y});
    }
    updateScrollViewContentSizeAndInset();
}

void COLResizeableView::detectPinch(PinchGestureRecognizer& g) {
    if (replacePickerOpen()) return;
    double k = imageViewScale();
    // The limit applies to the zoom already in the transform times the new step: at zoom 2, a step
    // of 2.1 would give 4.2 and is refused.
    if (g.scale() * k > 4) {
        updateScrollViewContentSizeAndInset();
        return;
    }
    adjustAnchorPointForGestureRecognizer(g);
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    if (g.state() == GestureState::Changed) {
        Rect f = imgView->frame();
        // During the gesture the photo may shrink below the cell, but must stay larger than half
        // of it in both directions. updateImageViewFrameAfterZoom brings it back to full cover at
        // the end.
        if (f.width() * g.scale() > sw / 2 && f.height() * g.scale() > sh / 2) {
            imgView->setTransform(imgView->transform().scaled(g.scale(), g.scale()));
            Rect n = imgView->frame();
            if (n.width() > sw && n.height() > sh) updateScrollViewContentSizeAndInset();
        }
        // The recogniser's scale accumulates, while the transform has already taken in this step.
        // Without the reset, earlier steps would be multiplied in again.
        g.setScale(1);
    } else if (g.state() == GestureState::Ended || g.state() == GestureState::Cancelled) {
        updateImageViewFrameAfterZoom();
        viewScroll->scrollEnabled = true;
    }
}

// Runs only when the pinch begins. The photo point between the fingers becomes the anchor and is
// placed at the same spot in the scroll view, so the zoom follows the fingers without a jump. A
// touch at (50, 50) in bounds of 200 x 100 gives (0.25, 0.5).
void COLResizeableView::adjustAnchorPointForGestureRecognizer(PinchGestureRecognizer& g) {
    if (g.state() != GestureState::Began) return;
    Point inImage = g.locationInView(imgView.get());
    Rect b = imgView->bounds();
    if (b.width() <= 0 || b.height() <= 0) return;
    Point inScroll = g.locationInView(viewScroll.get());
    imgView->setAnchorPoint({inImage.x / b.width(), inImage.y / b.height()});
    imgView->setCenter(inScroll);
}

void COLResizeableView::updateImageViewFrameAfterZoom() {
    Rect f = imgView->frame();
    double sw = viewScroll->bounds().width(), sh = viewScroll->bounds().height();
    if (f.width() >= sw && f.height() >= sh) return;
    if (f.width() <= 0 || f.height() <= 0) return;
    double fx = f.width() < sw ? sw / f.width() : 1;
    double fy = f.height() < sh ? sh / f.height() : 1;
    // The larger factor covers both directions: 80 x 50 in a cell of 100 x 100 needs 1.25 and 2,
    // and 2 makes it 160 x 100.
    double factor = std::max(fx, fy);
    if (factor <= 1) return;
    // Touches on the photo stay off until the animation's completion turns them on again.
    imgView->userInteractionEnabled = false;
    std::weak_ptr<View> weakSelf = shared_from_this();
    View::animateWithDuration(
        0.25,
        [weakSelf, factor] {
            if (auto self = std::static_pointer_cast<COLResizeableView>(weakSelf.lock())) {
                self->imgView->setTransform(self->imgView->transform().scaled(factor, factor));
                self->updateScrollViewContentSizeAndInset();
            }
        },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<COLResizeableView>(weakSelf.lock()))
                self->imgView->userInteractionEnabled = true;
        });
}

void COLResizeableView::showBorder() {
    platform::foundation::log::debug(std::to_string(tag));
    viewBorder->setHidden(false);
    bringSubviewToFront(viewBorder);
    viewImgViewContainer->setBorderColor(outlineColor());
    viewImgViewContainer->setBorderWidth(2);
    if (replacePickerOpen()) {
        for (auto& h : {imgViewBorderLeft, imgViewBorderTop, imgViewBorderRight, imgViewBorderBottom})
            h->setHidden(true);
        viewImgViewContainer->setBorderWidth(5);
        return;
    }
    // An earlier call may have hidden some handles, so all are shown before the table hides those
    // for this position.
    for (auto& h : {imgViewBorderLeft, imgViewBorderTop, imgViewBorderRight, imgViewBorderBottom})
        h->setHidden(false);
    // The handles of the sides on the canvas edge: left, top, right, bottom.
    static const bool kHiddenSides[16][4] = {
        {true, false, false, true},  {true, false, false, false}, {true, true, false, false},
        {false, true, false, false}, {false, true, true, false},  {false, false, true, false},
        {false, false, true, true},  {false, false, false, true}, {false, false, false, false},
        {true, true, true, true},    {true, true, false, true},   {true, true, true, false},
        {false, true, true, true},   {true, false, true, true},   {true, false, true, false},
        {false, true, false, true}};
    // A position outside the table keeps all four handles. Inside it, 0 hides left and bottom, 8
    // hides none and 9 hides all.
    if (intPosition < 0 || intPosition > 15) return;
    const bool* hide = kHiddenSides[intPosition];
    imgViewBorderLeft->setHidden(hide[0]);
    imgViewBorderTop->setHidden(hide[1]);
    imgViewBorderRight->setHidden(hide[2]);
    imgViewBorderBottom->setHidden(hide[3]);
}

void COLResizeableView::hideBorder() {
    viewBorder->setHidden(true);
    viewImgViewContainer->setBorderWidth(0);
}

// Outlines the cell without handles. It uses the same container border as showBorder, so
// hideScrollContentBorder also removes the outline of a selected cell.
void COLResizeableView::showScrollContentBorder() {
    viewImgViewContainer->setBorderColor(outlineColor());
    viewImgViewContainer->setBorderWidth(2);
}

void COLResizeableView::hideScrollContentBorder() {
    viewImgViewContainer->setBorderWidth(0);
}

// Offset plus inset is the distance from the photo's top or left edge, and content size minus cell
// size is the full travel. A photo 150 high in a cell of 100 travels 50, so a pull up counts
// beyond 50 + kPullDistance. A diagonal pull can report two edges, and reports repeat with each
// scroll step.
void COLResizeableView::scrollViewDidScroll(ScrollView* s) {
    Point o = s->contentOffset();
    EdgeInsets i = s->contentInset();
    Size c = s->contentSize();
    double sw = s->bounds().width(), sh = s->bounds().height();
    auto report = [&](const char* line, std::int64_t edge) {
        platform::foundation::log::debug(line);
        // After the finger lifts, the view may still move or bounce; that movement is logged but
        // must not count as a pull.
        if (boolIsScrollDragEnded) return;
        if (auto d = customDelegate.lock()) d->cellPullingFromEdge(this, edge);
    };
    if (o.y + i.top < -kPullDistance) report("Pull Down", GridEdgeTop);
    if (o.y + i.top > c.height - sh + kPullDistance) report("Pull Up", GridEdgeBottom);
    if (o.x + i.left < -kPullDistance) report("Pull Right", GridEdgeLeft);
    if (o.x + i.left > c.width - sw + kPullDistance) report("Pull left", GridEdgeRight);
}

void COLResizeableView::scrollViewWillBeginDragging(ScrollView*) {
    boolIsScrollDragEnded = false;
}

void COLResizeableView::scrollViewWillEndDragging(ScrollView*, platform::graphics::Point,
                                                  platform::graphics::Point*) {
    boolIsScrollDragEnded = true;
}

} // namespace tintora
