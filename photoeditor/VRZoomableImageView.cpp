/*
 * Shows a photo and its overlays on a canvas inside a scroll view, and renders that canvas to an
 * image. The container holds a still image view and a live GPU view of equal size, of which one is
 * in front, with overlays among its other subviews. initilization must run first;
 * setupCanvasforFrame then fits the canvas to the photo and sets the scroll insets from the
 * result. Pan, pinch and rotation go to the active overlay container, while a tap on the bare
 * canvas goes to the delegate. getCanvasViewForPrinting rebuilds the picture at output size from
 * the still image and the overlays.
 */
#include "photoeditor/VRZoomableImageView.h"

#include "projects/services/CanvasViewToSave.h"
#include "ui/ResizeableContainerView.h"

#include "platform/ui/Screen.h"

#include <cmath>

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;
using platform::ui::Rect;
using platform::ui::Size;

// Call once, after a shared_ptr owns the view: shared_from_this below fails without an owner, and
// a second call would add a second set of views.
void VRZoomableImageView::initilization() {
    scZoomableImgContainer = ui::ScrollView::create(bounds());
    scZoomableImgContainer->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    scZoomableImgContainer->alwaysBounceHorizontal = true;
    scZoomableImgContainer->alwaysBounceVertical = true;
    scZoomableImgContainer->showsHorizontalScrollIndicator = false;
    scZoomableImgContainer->showsVerticalScrollIndicator = false;
    addSubview(scZoomableImgContainer);
    viewImgContainer = ImageContainerView::create(bounds());
    viewImgContainer->setClipsToBounds(true);
    viewImgContainer->accessibilityIdentifier = "canvasContainer";
    scZoomableImgContainer->addSubview(viewImgContainer);
    gpuImageView = platform::gl::FilterImageView::create(viewImgContainer->bounds());
    gpuImageView->accessibilityIdentifier = "gpuImageView";
    // Neither photo view takes touches, so a touch on the bare photo belongs to the container;
    // handleSingleTap relies on this to tell it from a touch on an overlay.
    gpuImageView->userInteractionEnabled = false;
    viewImgContainer->addSubview(gpuImageView);
    imgViewZoomable = ui::ImageView::create();
    imgViewZoomable->setFrame(viewImgContainer->bounds());
    imgViewZoomable->contentMode = ui::ContentMode::ScaleAspectFill;
    imgViewZoomable->userInteractionEnabled = false;
    imgViewZoomable->accessibilityIdentifier = "imgViewZoomable";
    viewImgContainer->addSubview(imgViewZoomable);
    enableGPUImageView(true);

    auto self = std::static_pointer_cast<VRZoomableImageView>(shared_from_this());
    // The recognisers are members of this view, so their callbacks hold it weakly to avoid a
    // cycle.
    std::weak_ptr<VRZoomableImageView> weak = self;
    std::weak_ptr<ui::GestureRecognizerDelegate> asDelegate =
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(self);
    m_panGesture = ui::PanGestureRecognizer::create([weak](ui::PanGestureRecognizer& g) {
        if (auto s = weak.lock()) s->handlePanGesture(g);
    });
    m_pinchGesture = ui::PinchGestureRecognizer::create([weak](ui::PinchGestureRecognizer& g) {
        if (auto s = weak.lock()) s->handlePinchGesture(g);
    });
    m_rotationGesture = ui::RotationGestureRecognizer::create([weak](ui::RotationGestureRecognizer& g) {
        if (auto s = weak.lock()) s->handleRotationGesture(g);
    });
    m_tapGesture = ui::TapGestureRecognizer::create([weak](ui::TapGestureRecognizer& g) {
        if (auto s = weak.lock()) s->handleSingleTap(g);
    });
    for (std::shared_ptr<ui::GestureRecognizer> g :
         std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{m_panGesture, m_pinchGesture,
                                                                       m_rotationGesture, m_tapGesture})
        g->delegate = asDelegate;
    // A tap is accepted only after the other three have given up, so the start of a drag, pinch or
    // turn is not also taken as a tap.
    m_tapGesture->requireGestureRecognizerToFail(m_pinchGesture);
    m_tapGesture->requireGestureRecognizerToFail(m_panGesture);
    m_tapGesture->requireGestureRecognizerToFail(m_rotationGesture);
    viewImgContainer->addGestureRecognizer(m_panGesture);
    viewImgContainer->addGestureRecognizer(m_pinchGesture);
    viewImgContainer->addGestureRecognizer(m_rotationGesture);
    viewImgContainer->addGestureRecognizer(m_tapGesture);
}

// Fits by the longer side. In a 300 by 400 frame, a 900 by 1000 photo first becomes 360 by 400,
// then both sides are divided by 1.2 to give 300 by 333.3. A missing or empty photo gets the whole
// frame.
Size VRZoomableImageView::fittedCanvasSize(Size photo, Rect maxFrame, double ownWidth) {
    const double W = maxFrame.width(), H = maxFrame.height();
    const double w = photo.width, h = photo.height;
    if (w <= 0 || h <= 0) return Size{W, H};
    if (w == h) return Size{ownWidth, ownWidth};
    // The height is not limited here: a 400 by 300 photo in a 320 by 200 frame gives 320 by 240.
    // updateCanvasViewRectForImage scales such a canvas down afterwards; the same goes for a
    // square one.
    if (w > h) return Size{W, W * h / w};
    double cw = H * w / h, ch = H;
    if (cw > W) {
        const double f = cw / W;
        cw /= f;
        ch /= f;
    }
    return Size{cw, ch};
}

// Rounds the edges and derives the size from them, since rounding origin and size separately could
// leave the far edge between pixels. At scale 2, x = 10.3 with width 100.3 ends at 110.6; the
// edges become 10.5 and 110.5, so the width is 100.
Rect VRZoomableImageView::pixelAligned(const Rect& frame) {
    const double scale = ui::Screen::main().scale();
    if (!(scale > 0)) return frame;
    const auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    const double x = snap(frame.x()), y = snap(frame.y());
    return Rect(x, y, snap(frame.maxX()) - x, snap(frame.maxY()) - y);
}

void VRZoomableImageView::updateCanvasViewRectForImage(const ImagePtr& image) {
    // The anchor and transform are reset before any frame is set, because a frame set under an old
    // scale would give the wrong bounds.
    viewImgContainer->setAnchorPoint({0.5, 0.5});
    viewImgContainer->setTransform(ui::AffineTransform::identity());
    const Size canvas = fittedCanvasSize(image ? image->size() : Size{}, m_maxCanvasFrame, frame().width());
    // Kept unrounded, because getCanvasViewForPrinting needs the photo's true proportions after
    // the frame has been put on whole pixels.
    m_fittedCanvasSize = canvas;
    imgViewZoomable->setImage(image);
    viewImgContainer->setFrame(Rect(0, 0, canvas.width, canvas.height));
    imgViewZoomable->setFrame(viewImgContainer->bounds());
    gpuImageView->setFrame(viewImgContainer->bounds());
    viewImgContainer->setCenter({canvasActiveScrollFrame.midX(), canvasActiveScrollFrame.midY()});
    // Edges on whole device pixels: an edge row the live view covers only in part lets the
    // still photo under it show through, a line of unedited colour along the preview.
    viewImgContainer->setFrame(pixelAligned(viewImgContainer->frame()));
    imgViewZoomable->setFrame(viewImgContainer->bounds());
    gpuImageView->setFrame(viewImgContainer->bounds());
    // Taller than the free rectangle as fitted, not as put on whole pixels: rounding an edge
    // outward is no reason to scale, and a scale off 1 leaves the edges between pixels, where
    // the still photo under the live view shows through.
    if (canvas.height > canvasActiveScrollFrame.height()) {
        // Divides by the aligned height, which is what the transform acts on, so the result
        // matches the free height: 240 in a space of 200 gives a scale of about 0.83.
        const double fit = canvasActiveScrollFrame.height() / viewImgContainer->bounds().height();
        viewImgContainer->setTransform(ui::AffineTransform::scale(fit, fit));
    }
    // Read last, so that it records the scale of the fitted state, or identity when no scaling was
    // needed.
    canvasActiveMinTransForm = viewImgContainer->transform();
}

// A is the free rectangle, S the scroll view's frame and C the canvas's frame; each axis is worked
// out alone. Subtracting C's origin makes up for a canvas that does not start at the content's
// origin.
platform::graphics::EdgeInsets VRZoomableImageView::scrollInsets(Rect A, Rect S, Rect C) {
    platform::graphics::EdgeInsets e;
    if (C.width() > A.width()) {
        e.left = A.x() - C.x();
        // A larger canvas can be scrolled until either edge meets the free area. With A and S both
        // 320 wide at 0 and C 400 wide at -40, left is 40 and right is -40, so offsets run from
        // -40 to 40.
        e.right = S.width() - A.width() - A.x() + C.x();
    } else if (C.width() < A.width()) {
        // A smaller canvas stays centred. With A 320 wide at 0 and C 240 wide at 40, left is 0 and
        // right is 80; content and insets add up to 320, which leaves nothing to scroll.
        e.left = A.x() + (A.width() - C.width()) / 2 - C.x();
        e.right = C.x() + (A.width() - C.width()) / 2;
    } else {
        e.left = A.x() - C.x();
        e.right = C.x();
    }
    if (C.height() > A.height()) {
        e.top = A.y() - C.y();
        e.bottom = S.height() - A.height() - A.y() + C.y();
    } else if (C.height() < A.height()) {
        e.top = A.y() + (A.height() - C.height()) / 2 - C.y();
        e.bottom = C.y() + (A.height() - C.height()) / 2;
    } else {
        e.top = A.y() - C.y();
        e.bottom = C.y();
    }
    return e;
}

void VRZoomableImageView::updateScrollViewContentSizeAndInset() {
    auto scroll = scZoomableImgContainer;
    // The frame includes the fitting scale, so this must run after updateCanvasViewRectForImage.
    // The values are copied into the animation block, together with a strong pointer to the scroll
    // view.
    const Rect C = viewImgContainer->frame();
    const auto insets = scrollInsets(canvasActiveScrollFrame, scroll->frame(), C);
    ui::View::animateWithDuration(0.25, [scroll, C, insets] {
        scroll->setContentSize(C.size);
        scroll->setContentInset(insets);
    });
}

void VRZoomableImageView::setupCanvasforFrame(const Rect& frame, const ImagePtr& image) {
    m_maxCanvasFrame = frame;
    // Both rectangles start out equal: m_maxCanvasFrame limits the fitted size, while
    // canvasActiveScrollFrame decides centring, the height scale and the insets. They must be set
    // before the two calls below.
    canvasActiveScrollFrame = frame;
    updateCanvasViewRectForImage(image);
    updateScrollViewContentSizeAndInset();
}

// Swaps the still image without a new layout. An image of other proportions would be cropped by
// the aspect-fill mode; use setupCanvasforFrame for that.
void VRZoomableImageView::updateCanvasWithImage(const ImagePtr& image) {
    imgViewZoomable->setImage(image);
}

// Sends the other photo view to the back instead of bringing the wanted one forward, so overlays
// stay above both.
void VRZoomableImageView::enableGPUImageView(bool enable) {
    if (enable)
        viewImgContainer->sendSubviewToBack(imgViewZoomable);
    else
        viewImgContainer->sendSubviewToBack(gpuImageView);
}

bool VRZoomableImageView::isGPUImageViewInFront() const {
    // Subviews run from back to front, so whichever photo view is met first is the one behind.
    for (const auto& v : viewImgContainer->subviews()) {
        if (v == gpuImageView) return false;
        if (v == imgViewZoomable) return true;
    }
    return true;
}

void VRZoomableImageView::cancelGestureRecognizers() {
    for (std::shared_ptr<ui::GestureRecognizer> g :
         std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{m_panGesture, m_rotationGesture,
                                                                       m_pinchGesture}) {
        // Switching a recogniser off drops the gesture it is tracking, and switching it on again
        // makes it ready for the next touch.
        g->setEnabled(false);
        g->setEnabled(true);
    }
}

// Finds the frontmost view under a point given in the coordinates of view. It walks the children
// itself, last one first, and returns view when none of them claims the point, so view's own
// hitTest is not consulted.
ui::ViewPtr VRZoomableImageView::hitTestForView(ui::Point point, const ui::ViewPtr& view) {
    if (!view || !view->userInteractionEnabled || view->isHidden() || view->alpha() <= 0.01 ||
        !view->pointInside(point, nullptr))
        return nullptr;
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        const ui::Point q = (*it)->convertPointFrom(point, view.get());
        if (auto hit = (*it)->hitTest(q, nullptr)) return hit;
    }
    return view;
}

void VRZoomableImageView::handleSingleTap(ui::TapGestureRecognizer& g) {
    const ui::Point p = g.locationInView(viewImgContainer.get());
    auto hit = hitTestForView(p, viewImgContainer);
    if (hit != viewImgContainer) return; // an overlay handles its own taps
    if (auto d = customDelegate()) d->handleCanvasViewTapEvent();
}

void VRZoomableImageView::handlePanGesture(ui::PanGestureRecognizer& g) {
    // The recogniser sits on the canvas, so an overlay can be moved by a drag that starts outside
    // it. With no active container the gesture has no effect; pinch and rotation work alike.
    if (auto active = ResizeableContainerView::getActiveContainerView()) active->handlePanGesture(g);
}

void VRZoomableImageView::handlePinchGesture(ui::PinchGestureRecognizer& g) {
    if (auto active = ResizeableContainerView::getActiveContainerView()) active->handlePinchGesture(g);
}

void VRZoomableImageView::handleRotationGesture(ui::RotationGestureRecognizer& g) {
    if (auto active = ResizeableContainerView::getActiveContainerView()) active->handleRotationGesture(g);
}

ImagePtr VRZoomableImageView::getCanvasViewForPrinting(Size box) {
    // The picture keeps the photo's fitted proportions, not those of the canvas's whole
    // pixels on screen.
    const Size shown = viewImgContainer->frame().size, held = viewImgContainer->bounds().size;
    // shown / held is the scale now applied to the container; multiplying the unrounded fitted
    // size by it removes the effect of pixel alignment. With 333.3 fitted, 333.5 held and no
    // scaling, the height used is 333.3. Zero bounds skip the division.
    const Size canvas = held.width > 0 && held.height > 0
                            ? Size{shown.width * m_fittedCanvasSize.width / held.width,
                                   shown.height * m_fittedCanvasSize.height / held.height}
                            : shown;
    // Nothing laid out, nothing to print.
    if (!(canvas.width > 0 && canvas.height > 0)) return nullptr;
    Size out = CanvasViewToSave::outputSizeForBox(box, canvas);
    // A photo far narrower than the box (1 x 20000) still has a side of at least one pixel.
    out = Size{std::max(1.0, out.width), std::max(1.0, out.height)};
    auto view = CanvasViewToSave::initWithFrame(Rect(0, 0, out.width, out.height));
    // The base is the still image, whichever photo view is in front, so an edit shown only in the
    // live view has to be put there with updateCanvasWithImage first.
    view->setOriginalImage(imgViewZoomable->image());
    view->insertStickersAndTextFrom(*viewImgContainer);
    return view->imageFromCanvasForRect(view->bounds());
}

} // namespace tintora
