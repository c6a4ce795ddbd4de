/*
 * Shows one collage photo inside a freeform path. The path is scaled from pathOrg into pathMod,
 * which serves as mask, touch area and selection outline, while its bounds, rcChild, become the
 * frame of the scroll view holding the photo. Resizing the path refreshes none of these users, so
 * masking, resetContents and setSelection have to follow it. Fitting, pinching and border changes
 * all work on the photo's frame or transform and then bring the scroll view's content size and
 * insets into line with it.
 */
#include "collage/ShapeCellView.h"

#include "collage/COLDataController.h"
#include "collage/COLResizeableView.h"
#include "collage/CollageEditorGeometry.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::BezierPath;
using platform::graphics::Color;

namespace {
bool shapeReplacePickerOpen() {
    return COLDataController::shared()->boolIsImageReplaceScreenActive;
}
} // namespace

Color ShapeCellView::placeholderColor() {
    return Color::fromBytes(207, 216, 220);
}

// Can run again on the same cell: existing views are emptied and detached rather than recreated.
// Nothing is put on screen here; resetContents attaches the scroll view and photo.
void ShapeCellView::initialize() {
    userInteractionEnabled = true;
    if (viewScroll) {
        viewScroll->setFrame(Rect::zero());
        viewScroll->removeFromSuperview();
    } else {
        viewScroll = CustomScrollView::create(Rect::zero());
        viewScroll->showsHorizontalScrollIndicator = false;
        viewScroll->showsVerticalScrollIndicator = false;
        viewScroll->decelerationRate = 0.99;
    }
    viewScroll->setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(shared_from_this()));
    viewScroll->setBackgroundColor(Color::clear());
    if (viewImg) {
        viewImg->setFrame(Rect::zero());
        viewImg->removeFromSuperview();
    } else {
        viewImg = ImageView::create();
        viewImg->accessibilityIdentifier = "viewImg";
    }
    viewImg->setBackgroundColor(Color::clear());
    viewImg->contentMode = ContentMode::ScaleAspectFill;
    viewImg->userInteractionEnabled = true;
    setGesture(*this);
    if (!layerSel) layerSel = ShapeLayerView::create();
}

void ShapeCellView::setGesture(View& cell) {
    viewScroll->bounces = true;
    viewScroll->alwaysBounceHorizontal = true;
    viewScroll->alwaysBounceVertical = true;
    // A repeated initialize stops here, so the cell never carries two pinch recognizers.
    if (m_pinch) return;
    // The cell holds the recognizer and the recognizer holds this closure, so a strong pointer
    // would keep the cell alive forever.
    std::weak_ptr<View> weakSelf = shared_from_this();
    m_pinch = PinchGestureRecognizer::create([weakSelf](PinchGestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<ShapeCellView>(weakSelf.lock())) self->detectPinch(g);
    });
    m_pinch->delegate = std::dynamic_pointer_cast<GestureRecognizerDelegate>(shared_from_this());
    cell.multipleTouchEnabled = true;
    cell.addGestureRecognizer(m_pinch);
}

// Only records the values. An unforced resizePathWithXScale with the same three then returns
// early, so pass forced to rebuild the path.
void ShapeCellView::setScaleAndAlignmentFatorWithXScale(double x, double y,
                                                        const ShapeCellPaddingTriple& info) {
    flXScalePre = static_cast<float>(x);
    flYScalePre = static_cast<float>(y);
    shapeCellAlignment = info.alignment;
}

// Shift that puts the scaled bounds n back against the old bounds p. The alignment is a 3 by 3
// grid: a % 3 keeps the scaled left edge, matches centres or matches right edges, and a / 3 does
// the same vertically. With p at x 10, width 100 and n at x 8, width 80, column 1 gives 10 + 2 =
// 12, and both centres lie at 60.
std::pair<double, double> ShapeCellView::calculateTranslationFactorForNewRect(const Rect& n, const Rect& p,
                                                                              std::int64_t a) {
    if (a < 0 || a > 8) return {0, 0};
    double tx = 0, ty = 0;
    switch (a % 3) {
    case 1:
        tx = -(n.width() - p.width()) / 2 - (n.x() - p.x());
        break;
    case 2:
        tx = -(n.x() - p.x()) - (n.width() - p.width());
        break;
    default:
        break;
    }
    switch (a / 3) {
    case 1:
        ty = -(n.height() - p.height()) / 2 - (n.y() - p.y());
        break;
    case 2:
        ty = -(n.y() - p.y()) - (n.height() - p.height());
        break;
    default:
        break;
    }
    return {tx, ty};
}

void ShapeCellView::resizePathWithXScale(double sx, double sy, std::int64_t alignment, bool forced) {
    if (!pathOrg) return;
    // The stored scales are floats, so the arguments are narrowed before comparing; a double such
    // as 0.8 would never equal its float copy.
    if (!forced && static_cast<float>(sx) == flXScalePre && static_cast<float>(sy) == flYScalePre &&
        alignment == shapeCellAlignment)
        return;
    flXScalePre = static_cast<float>(sx);
    flYScalePre = static_cast<float>(sy);
    // Starting from pathOrg each time keeps successive resizes from multiplying.
    BezierPath copy = *pathOrg;
    Rect prev = copy.bounds();
    copy.apply(AffineTransform::scale(sx, sy));
    Rect now = copy.bounds();
    auto [tx, ty] = calculateTranslationFactorForNewRect(now, prev, alignment);
    copy.apply(AffineTransform::translation(static_cast<float>(tx), static_cast<float>(ty)));
    pathMod = copy;
    rcChild = copy.bounds();
}

void ShapeCellView::maskAccordingToPath() {
    maskPath = pathMod;
    setClipsToBounds(true);
    setNeedsDisplay();
}

// Touches in the corners of the bounding rectangle but outside the shape are not claimed by this
// cell.
bool ShapeCellView::pointInside(Point p, const Event*) const {
    return pathMod.contains(p);
}

void ShapeCellView::setSelection() {
    layerSel->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
    layerSel->setPath(pathMod);
    layerSel->setLineWidth(shapeReplacePickerOpen() ? 2 * kSelectionLineWidth : kSelectionLineWidth);
    layerSel->setStrokeColor(COLResizeableView::outlineColor());
    layerSel->setFillColor(std::nullopt);
    addSubview(layerSel);
}

void ShapeCellView::setDeselection() {
    if (layerSel) layerSel->removeFromSuperview();
}

void ShapeCellView::removeSubLayers() {
    auto subs = subviews();
    // Index 0 is where resetContents inserts the scroll view, so the search starts above it.
    for (std::size_t i = 1; i < subs.size(); ++i)
        if (std::dynamic_pointer_cast<ShapeLayerView>(subs[i])) subs[i]->removeFromSuperview();
}

void ShapeCellView::resetContents() {
    viewScroll->setFrame(Rect::zero());
    viewScroll->removeFromSuperview();
    viewImg->setFrame(Rect::zero());
    viewImg->removeFromSuperview();
    viewScroll->setFrame(rcChild);
    viewImg->setTransform(AffineTransform::identity());
    viewImg->setFrame(Rect(0, 0, rcChild.width(), rcChild.height()));
    // Provisional: the refit at the end replaces it with the photo's own size.
    viewScroll->setContentSize({rcChild.width() + 2, rcChild.height() + 2});
    viewScroll->addSubview(viewImg);
    insertSubview(viewScroll, 0);
    viewImg->setBackgroundColor(placeholderColor());
    viewImg->contentMode = ContentMode::ScaleAspectFill;
    viewImg->userInteractionEnabled = true;
    updateShapeImageViewFrameAfterRotateAndFlip();
}

// Under a scaling transform the size goes into the bounds, divided by the scale: a 300 wide frame
// at scale 2 needs bounds 150 wide. The centre is placed through the anchor point, which a pinch
// may have moved off the middle.
void ShapeCellView::setImageViewFrame(const Rect& f) {
    AffineTransform t = viewImg->transform();
    if (t.isIdentity()) {
        viewImg->setFrame(f);
        return;
    }
    double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    if (sx <= 0 || sy <= 0) return;
    Point anchor = viewImg->anchorPoint();
    viewImg->setBounds(Rect(viewImg->bounds().origin, Size{f.width() / sx, f.height() / sy}));
    viewImg->setCenter({f.x() + anchor.x * f.width(), f.y() + anchor.y * f.height()});
}

// Drops any zoom and refits from the image's natural size. The order matters: the fit reads the
// frame's proportions, and the insets and offset read the fitted frame.
void ShapeCellView::updateShapeImageViewFrameAfterRotateAndFlip() {
    viewImg->setTransform(AffineTransform::identity());
    Size s = viewImg->image() ? viewImg->image()->size() : Size{0, 0};
    viewImg->setFrame(Rect(0, 0, s.width, s.height));
    resetImageFrame();
    updateScrollViewContentSizeAndInset();
    reAdjustContentOffset();
}

void ShapeCellView::resetImageFrame() {
    Rect f = viewImg->frame();
    double iw = f.width(), ih = f.height();
    double sw = viewScroll->frame().width(), sh = viewScroll->frame().height();
    // A photo with a side of zero cannot be fitted (it would divide by zero).
    if (iw <= 0 || ih <= 0) return;
    // The larger ratio makes the photo cover both sides: 400 x 300 in 200 x 200 takes 0.667, not
    // 0.5, and becomes about 267 x 200.
    double k = std::max(sw / iw, sh / ih);
    setImageViewFrame(Rect(0, 0, iw * k, ih * k));
}

void ShapeCellView::updateScrollViewContentSizeAndInset() {
    Rect f = viewImg->frame();
    viewScroll->setContentSize(f.size);
    // Zooming about a moved anchor can leave the photo's origin off zero. For x -30 and width 260,
    // a left inset of 30 and a right inset of -30 let scrolling span -30 to 230, exactly the
    // photo.
    viewScroll->setContentInset(EdgeInsets{-f.y(), -f.x(), f.y(), f.x()});
}

void ShapeCellView::reAdjustContentOffset() {
    Rect b = viewScroll->bounds();
    Rect f = viewImg->frame();
    Point o = viewScroll->contentOffset();
    // Equal widths mean the photo overflows vertically, so it is centred there, otherwise
    // horizontally. Rounding down absorbs small errors from the fit.
    if (std::floor(b.width()) == std::floor(f.width()))
        o.y = (f.y() + f.height() - b.height()) / 2;
    else
        o.x = (f.x() + f.width() - b.width()) / 2;
    // The other axis keeps its pan only as far as the refitted photo still reaches.
    viewScroll->setContentOffset(collagegeometry::offsetWithinPhoto(o, f, b.size));
}

void ShapeCellView::updateImageViewFrameAfterBorderPaddingChanged() {
    updateImageViewFrameAfterZoomAnimated(false);
    // Needed even when the photo still covers the cell, because the zoom step then returns without
    // touching the insets.
    updateScrollViewContentSizeAndInset();
}

// Enlarges a photo that no longer covers the scroll view, and never shrinks one. At 150 x 120 in
// 200 x 200 the factors are 1.33 and 1.67; the larger gives 250 x 200.
void ShapeCellView::updateImageViewFrameAfterZoomAnimated(bool animated) {
    Rect f = viewImg->frame();
    double iw = f.width(), ih = f.height();
    double sw = viewScroll->frame().width(), sh = viewScroll->frame().height();
    if (iw >= sw && ih >= sh) return;
    if (iw <= 0 || ih <= 0) return;
    double kx = iw < sw ? sw / iw : 1, ky = ih < sh ? sh / ih : 1;
    double k = std::max(kx, ky);
    if (k <= 1) return;
    if (!animated) {
        viewImg->setTransform(viewImg->transform().scaled(k, k));
        updateScrollViewContentSizeAndInset();
        return;
    }
    viewImg->userInteractionEnabled = false;
    std::weak_ptr<View> weakSelf = shared_from_this();
    View::animateWithDuration(
        0.25,
        [weakSelf, k] {
            if (auto self = std::static_pointer_cast<ShapeCellView>(weakSelf.lock())) {
                self->viewImg->setTransform(self->viewImg->transform().scaled(k, k));
                self->updateScrollViewContentSizeAndInset();
            }
        },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<ShapeCellView>(weakSelf.lock()))
                self->viewImg->userInteractionEnabled = true;
        });
}

void ShapeCellView::detectPinch(PinchGestureRecognizer& g) {
    if (shapeReplacePickerOpen()) return;
    double c = 1;
    if (auto v = viewImg->valueForKeyPath("transform.scale"))
        if (auto d = std::get_if<double>(&*v)) c = static_cast<float>(*d);
    // Caps the zoom at 4 times the fitted size: at a current scale of 3, a step of 1.3 passes and
    // 1.4 is refused.
    if (g.scale() * c > 4) {
        updateScrollViewContentSizeAndInset();
        return;
    }
    adjustAnchorPointForGestureRecognizer(g);
    double sw = viewScroll->frame().width(), sh = viewScroll->frame().height();
    if (g.state() == GestureState::Changed) {
        Rect f = viewImg->frame();
        // During the pinch the photo may shrink to just over half the scroll view; the end of the
        // gesture grows it back to cover.
        if (f.width() * g.scale() > sw / 2 && f.height() * g.scale() > sh / 2) {
            viewImg->setTransform(viewImg->transform().scaled(g.scale(), g.scale()));
            Rect n = viewImg->frame();
            if (n.width() > sw && n.height() > sh) updateScrollViewContentSizeAndInset();
        }
        // The transform already holds this step. Without the reset, readings of 1.1 and then 1.2
        // would compound to 1.32.
        g.setScale(1);
    } else if (g.state() == GestureState::Ended || g.state() == GestureState::Cancelled) {
        updateImageViewFrameAfterZoomAnimated(true);
        viewScroll->scrollEnabled = true;
    }
}

// Moves the anchor under the fingers so the photo scales about that point. Both locations are read
// before the anchor changes, and the centre is then set to the same spot, which keeps the photo
// from jumping.
void ShapeCellView::adjustAnchorPointForGestureRecognizer(PinchGestureRecognizer& g) {
    if (g.state() != GestureState::Began) return;
    Rect b = viewImg->bounds();
    if (b.width() <= 0 || b.height() <= 0) return;
    Point inImage = g.locationInView(viewImg.get());
    Point inSuper = g.locationInView(viewImg->superview());
    viewImg->setAnchorPoint({inImage.x / b.width(), inImage.y / b.height()});
    viewImg->setCenter(inSuper);
}

// Leaves the frame as it was; an image of other proportions needs
// updateShapeImageViewFrameAfterRotateAndFlip afterwards.
void ShapeCellView::setCellImage(const platform::graphics::ImagePtr& img) {
    viewImg->setImage(img);
    image = img;
}

} // namespace tintora
