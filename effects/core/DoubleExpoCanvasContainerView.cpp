/*
 * Builds the editor's view stack and runs its frame loop. Gestures change the model and report an
 * action, which starts the display link or extends its life. Each tick then corrects the overlay's
 * position, matches the selection frame to the model and draws the canvas. The link's existence is
 * itself state: a null `displayLink` means that no frames are coming, so other code must draw for
 * itself or restart it.
 */
#include "effects/core/DoubleExpoCanvasContainerView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/gpu/DisplayLink.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {
double doubleExpoNow() {
    return platform::foundation::RunLoop::main().now();
}
} // namespace

DoubleExpoCanvasContainerView::~DoubleExpoCanvasContainerView() {
    // Invalidated explicitly, since the link was added to the main run loop and should not go on
    // firing for a view that is gone.
    if (displayLink) displayLink->invalidate();
}

void DoubleExpoCanvasContainerView::setupCanvas() {
    if (!projectModel || !projectModel->originalImage()) {
        // Without a photo only the base setup runs, with no canvas size left over from an earlier
        // project.
        canvasSize.reset();
        VRNCanvasContainerView::setupCanvas();
        return;
    }
    const auto photo = projectModel->photoSize();
    // Set before the base setup so that the size is already in place while that runs.
    canvasSize = photo;
    VRNCanvasContainerView::setupCanvas();
    // On a rebuild the previous tap recogniser must go: two of them would toggle the mode twice
    // per tap and cancel each other out.
    if (m_tap) {
        removeGestureRecognizer(m_tap);
        m_tap.reset();
    }

    doubleExpoMetalCanvasView = ui::make<DoubleExpoMetalCanvasView>(projectModel);
    doubleExpoMetalCanvasView->setAlpha(0);
    containerView->addSubview(doubleExpoMetalCanvasView);
    // The plain photo starts opaque above the invisible canvas, and the animation swaps their
    // alphas.
    auto fadeView = ui::ImageView::create(projectModel->originalImage());
    fadeView->setBackgroundColor(Color::white());
    fadeView->setFrame(ui::Rect(0, 0, photo.width, photo.height));
    fadeView->setAlpha(1);
    containerView->addSubview(fadeView);
    auto screen = delegate.lock();
    auto screenView = screen ? screen->canvasContainerScreenView() : nullptr;
    if (screenView) screenView->userInteractionEnabled = false;
    auto canvas = doubleExpoMetalCanvasView;
    // Held weakly so that a fade still in progress does not prolong the life of the screen's view.
    std::weak_ptr<ui::View> weakScreenView = screenView;
    ui::View::animateWithDuration(
        kCrossFadeDuration,
        [canvas, fadeView] {
            canvas->setAlpha(1);
            fadeView->setAlpha(0);
        },
        [weakScreenView, fadeView](bool) {
            // Touches come back however the fade ends.
            if (auto v = weakScreenView.lock()) v->userInteractionEnabled = true;
            fadeView->removeFromSuperview();
        });

    setupSelectionRect();

    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_tap = ui::TapGestureRecognizer::create([weakSelf](ui::TapGestureRecognizer&) {
        if (auto self = std::static_pointer_cast<DoubleExpoCanvasContainerView>(weakSelf.lock()))
            self->handleTapWithGesture();
    });
    addGestureRecognizer(m_tap);

    gestureView = ui::make<DoubleExpoGestureView>(bounds());
    gestureView->delegate = std::static_pointer_cast<DoubleExpoCanvasContainerView>(shared_from_this());
    gestureView->projectModel = projectModel;
    gestureView->accessibilityIdentifier = "DoubleExpoGestureView";
    // Added to this view rather than to `containerView`, so finger travel is measured in unzoomed
    // coordinates and has to be divided by the zoom.
    addSubview(gestureView);
    gestureView->userInteractionEnabled = shouldGestureEnable;
    if (selectionRectView) selectionRectView->setHidden(!shouldGestureEnable);

    startDisplayLink();
}

platform::graphics::ImagePtr DoubleExpoCanvasContainerView::originalImage() {
    return projectModel ? projectModel->originalImage() : nullptr;
}

void DoubleExpoCanvasContainerView::setGestureEnabled(std::optional<bool> enabled) {
    // No value means "apply the stored mode again". The stored flag is only read here, so callers
    // that change the mode must set it themselves.
    const bool e = enabled.value_or(shouldGestureEnable);
    if (selectionRectView) selectionRectView->setHidden(!e);
    if (gestureView) gestureView->userInteractionEnabled = e;
    if (e) {
        startDisplayLink();
    } else if (displayLink) {
        displayLink->invalidate();
        displayLink.reset();
    }
}

void DoubleExpoCanvasContainerView::startDisplayLink() {
    // Any earlier link is dropped first, so at most one drives the view. The fresh timestamp gives
    // the new link its full idle period before it may stop.
    if (displayLink) displayLink->invalidate();
    displayLink.reset();
    lastActionOccurred = doubleExpoNow();
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    displayLink = platform::gpu::DisplayLink::create([weakSelf](platform::gpu::DisplayLink&) {
        if (auto self = std::static_pointer_cast<DoubleExpoCanvasContainerView>(weakSelf.lock()))
            self->displayLinkDidFire();
    });
    displayLink->addToMainRunLoop();
}

void DoubleExpoCanvasContainerView::actionOccurred() {
    if (displayLink)
        lastActionOccurred = doubleExpoNow();
    else
        startDisplayLink();
}

double DoubleExpoCanvasContainerView::zoom() const {
    // A missing scroll view or a zoom of zero counts as 1, which makes the result valid as a
    // divisor.
    return scrollView && scrollView->zoomScale() > 0 ? scrollView->zoomScale() : 1.0;
}

void DoubleExpoCanvasContainerView::displayLinkDidFire() {
    bool stopped = false;
    // The link is released before the last frame is drawn, and `stopped` remembers this so that
    // the full-size picture can follow below.
    if (doubleExpoNow() - lastActionOccurred > refreshDurationAfterAnyAction && displayLink) {
        displayLink->invalidate();
        displayLink.reset();
        stopped = true;
    }
    // A tick that finds editing switched off turns it on again, which also starts a new link.
    if (!shouldGestureEnable) {
        shouldGestureEnable = true;
        setGestureEnabled(true);
    }
    // The pull back first, so that the frame shows the placement the model ends the frame with.
    keepOverlayVisible();
    if (selectionRectView && projectModel && projectModel->overlayImageModel) {
        selectionRectView->setTransform(projectModel->overlayTransform());
        const double sw = projectModel->overlayImageModel->transformation->scale.width;
        // The frame's transform and the canvas zoom both scale the border, so dividing by them
        // keeps it about 2 screen points wide: at zoom 2 and overlay scale 0.5 the width is set to
        // 2. A scale of 0 is replaced by 1 to avoid dividing by zero.
        selectionRectView->setBorderWidth(2 / (zoom() * (sw != 0 ? sw : 1)));
    }
    if (doubleExpoMetalCanvasView) {
        doubleExpoMetalCanvasView->draw();
        // The loop's frames may have been previews: the full-size picture catches up once.
        if (stopped) doubleExpoMetalCanvasView->bringCanvasUpToDate();
    }
}

void DoubleExpoCanvasContainerView::scrollViewDidEndZooming(ui::ScrollView* sv, ui::View* view,
                                                            double scale) {
    VRNCanvasContainerView::scrollViewDidEndZooming(sv, view, scale);
    // Frames have the size the screen shows: a new zoom needs one at its own size.
    if (doubleExpoMetalCanvasView && !displayLink) {
        doubleExpoMetalCanvasView->draw();
        doubleExpoMetalCanvasView->bringCanvasUpToDate();
    }
}

void DoubleExpoCanvasContainerView::handleTapWithGesture() {
    // The flag changes first, then setGestureEnabled() applies it to the selection frame, the
    // gesture view and the link.
    shouldGestureEnable = !shouldGestureEnable;
    setGestureEnabled(shouldGestureEnable);
}

void DoubleExpoCanvasContainerView::setupSelectionRect() {
    if (selectionRectView) selectionRectView->removeFromSuperview();
    selectionRectView.reset();
    if (!projectModel || !doubleExpoMetalCanvasView) return;
    // The view gets the untransformed overlay frame, and the placement is applied separately as a
    // transform. Later ticks therefore only need to replace the transform.
    selectionRectView = ui::View::create(projectModel->overlayFrame());
    selectionRectView->setBorderColor(Color(0.0, 0.478, 1.0, 1.0)); // the system blue
    selectionRectView->setBorderWidth(3);
    selectionRectView->setBackgroundColor(Color::clear());
    selectionRectView->userInteractionEnabled = false;
    selectionRectView->setTransform(projectModel->overlayTransform());
    selectionRectView->accessibilityIdentifier = "selectionRectView";
    // As a child of the canvas the frame shares its coordinates and zoom. The canvas must exist
    // before this method is called.
    doubleExpoMetalCanvasView->addSubview(selectionRectView);
}

void DoubleExpoCanvasContainerView::keepOverlayVisible() {
    if (!selectionRectView || !doubleExpoMetalCanvasView || !projectModel || !projectModel->overlayImageModel)
        return;
    const auto f = selectionRectView->frame();
    const double bw = f.size.width, bh = f.size.height, cx = f.midX(), cy = f.midY();
    // The visible area in canvas coordinates, the same space as the selection frame's own
    // rectangle.
    const auto V = convertRectTo(bounds(), doubleExpoMetalCanvasView.get());
    // Screen points become canvas units: 40 points at zoom 2 are 20 units.
    const double m = kKeepVisiblePoints / zoom();
    const auto cb = doubleExpoMetalCanvasView->bounds();
    if (cb.size.width <= 0 || cb.size.height <= 0) return;
    // The centre may leave the visible area by half the overlay's size less the margin. With a
    // left edge at 0, a width of 200 and a margin of 40, the centre stops at -60, which leaves the
    // overlay's right edge at 40.
    const double cx2 = std::min(std::max(cx, V.minX() - bw / 2 + m), V.maxX() + bw / 2 - m);
    const double cy2 = std::min(std::max(cy, V.minY() - bh / 2 + m), V.maxY() + bh / 2 - m);
    auto& t = projectModel->overlayImageModel->transformation->translation;
    t.width += (cx2 - cx) / cb.size.width;
    // Subtracted because the model's vertical translation grows upwards while view coordinates
    // grow downwards. An overlay already within the limits adds zero on both axes.
    t.height -= (cy2 - cy) / cb.size.height;
}

} // namespace tintora
