/*
 * Turns one-finger touches into brush strokes and two recognisers into zoom and pan, all on the
 * same canvas. A stroke runs from touchesBegan through touchesMoved to touchesEnded or
 * touchesCancelled, and what it must remember between calls lives in the shared editor state. The
 * methods lock their weak owners on entry and give up quietly when one is gone. The brush circle's
 * hidden flag doubles as the sign of a visible stroke: the first move shows the circle, and the
 * gestures read it to decide whether a stroke must be taken back. The circle must therefore be
 * built by createBrushLabel before touches or gestures arrive.
 */
#include "selectivecolor/TNTouchLayer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Point;
namespace log = platform::foundation::log;

namespace {
// Both ends of a stroke are read from this one clock, so their difference in touchesEnded is a
// true duration.
double touchClockNow() {
    return platform::foundation::RunLoop::main().now();
}
} // namespace

// ---------------------------------------------------------------- gestures

void TNTouchLayer::setGesture(const ViewPtr& root,
                              const std::shared_ptr<GestureRecognizerDelegate>& delegate) {
    auto o = m_outlets.lock();
    if (!o) return;
    root->userInteractionEnabled = true;
    // The recognisers are kept in the outlets and may outlive the layer, so their handlers hold it
    // weakly and do nothing once it is gone.
    std::weak_ptr<TNTouchLayer> weak = weak_from_this();
    o->pinchges = PinchGestureRecognizer::create([weak](PinchGestureRecognizer& g) {
        if (auto layer = weak.lock()) layer->scalePiece(g);
    });
    o->panges = PanGestureRecognizer::create([weak](PanGestureRecognizer& g) {
        if (auto layer = weak.lock()) layer->detectPan(g);
    });
    // One finger is left to painting; the canvas moves only from the second finger on.
    o->panges->minimumNumberOfTouches = 2;
    o->pinchges->delegate = delegate;
    o->panges->delegate = delegate;
    root->addGestureRecognizer(o->pinchges);
    root->addGestureRecognizer(o->panges);
}

// Multiplies the canvas transform by the pinch's change since the last event. Nothing happens
// while the brush panel is open or when only one finger of the pinch is left.
void TNTouchLayer::scalePiece(PinchGestureRecognizer& g) {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    if (!o || !st) return;
    if (!o->subViewForBrushButton->isHidden() || g.numberOfTouches() <= 1) return;
    st->ImageViewScale = canvasLayerScale();
    // The scale the canvas would have after this step. With a fit scale of 1 the upper limit is
    // 15, so at scale 14 a pinch step of 1.1 asks for 15.4 and is dropped.
    const double s = st->ImageViewScale * g.scale();
    // A step outside the limits is dropped and the recogniser's scale is kept, so the
    // fingers must come back inside the limits before zooming goes on.
    if (s > st->flCanvasViewScaleToFit * 15 || s < st->flMinZoomScale * 0.9) return;
    // The anchor has to move before the transform changes, because scaling keeps the anchor point
    // fixed on screen.
    adjustAnchorPointForGestureRecognizer(g);
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        o->canvasView->setTransform(o->canvasView->transform().scaled(g.scale(), g.scale()));
        // Makes the next scale a step from here. Without it, events reading 1.1 and then 1.2 would
        // zoom by 1.32 instead of 1.2.
        g.setScale(1);
    }
    // Has the next touchesBegan size the brush circle's frames anew.
    st->isBrushSizeUpdated = true;
}

void TNTouchLayer::adjustAnchorPointForGestureRecognizer(GestureRecognizer& g) {
    auto o = m_outlets.lock();
    if (!o) return;
    if (g.state() == GestureState::Began) {
        const Point l = g.locationInView(o->canvasView.get());
        const auto b = o->canvasView->bounds().size;
        if (b.width > 0 && b.height > 0) {
            // The anchor is a fraction of the bounds: a touch at (50, 100) in a canvas of 200 by
            // 400 gives (0.25, 0.25). Changing it alone would make the canvas jump, so the centre
            // is set to the same touch point, measured in the superview.
            o->canvasView->setAnchorPoint({l.x / b.width, l.y / b.height});
            o->canvasView->setCenter(g.locationInView(o->canvasView->superview()));
        }
    }
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        removeMagnifyingGlass();
        if (!o->brushLabel->isHidden()) {
            // The stroke the first finger had started is taken off the screen.
            o->brushLabel->setHidden(true);
            o->canvasView->resetUnexpectedDrawingFromUndoStack();
        }
    }
}

void TNTouchLayer::detectPan(PanGestureRecognizer& g) {
    auto o = m_outlets.lock();
    if (!o) return;
    if (!o->subViewForBrushButton->isHidden()) return;
    View* parent = o->canvasView->superview();
    // Measured in the superview, where the centre is measured too, so the canvas follows the
    // fingers one to one at every zoom.
    const Point t = g.translationInView(parent);
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        removeMagnifyingGlass();
        // A hidden circle means no stroke is showing, so there is nothing to take back. Hiding it
        // here also keeps later events of the gesture from resetting the canvas again.
        if (!o->brushLabel->isHidden()) {
            o->brushLabel->setHidden(true);
            o->canvasView->resetUnexpectedDrawingFromUndoStack();
        }
    }
    if (g.state() == GestureState::Changed) {
        const Point c = o->canvasView->center();
        o->canvasView->setCenter({c.x + t.x, c.y + t.y});
    }
    // Leaves only the movement since this event for the next one; otherwise earlier movement would
    // be added to the centre again. What had gathered by Began is dropped here without moving the
    // canvas.
    g.setTranslation({0, 0}, parent);
}

// ---------------------------------------------------------------- touches

void TNTouchLayer::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    auto root = m_root.lock();
    if (!o || !st || !root) return;
    st->dateTouchStart = touchClockNow();
    st->touchMoveCounter = 0;
    const bool onDrawingArea = std::any_of(touches.begin(), touches.end(), [&o](Touch* t) {
        return t->view() && o->subView && t->view()->frame() == o->subView->frame();
    });
    if (!onDrawingArea) {
        // touchesMoved and touchesEnded do nothing while this is set; the next touchesBegan
        // decides afresh.
        st->shouldIgnoreConcurrentTouchEvents = true;
        return;
    }
    st->shouldIgnoreConcurrentTouchEvents = false;
    if (!o->subViewForBrushButton->isHidden()) {
        // The first touch only closes the brush panel.
        m_hooks.hideBrushPanel();
        st->shouldIgnoreConcurrentTouchEvents = true;
        return;
    }
    const std::size_t touchCount = event ? event->allTouches().size() : touches.size();
    // A further finger leaves the values of the stroke already begun as they are.
    if (touchCount > 1 || st->isPanning) return;

    Touch* touch = *touches.begin();
    st->isTouchEnded = false;
    st->lastPoint = touch->locationInView(root.get());
    // The frame includes the zoom and the bounds do not: a frame 600 wide over bounds of 300 gives
    // 2. An empty canvas counts as 1, which avoids dividing by zero.
    st->ImageViewScale = o->canvasView->bounds().width() > 0
                             ? o->canvasView->frame().width() / o->canvasView->bounds().width()
                             : 1;
    st->lastTouch = touch->locationInView(o->canvasView.get());
    const double brush = st->brush;
    if (st->isBrushSizeUpdated) {
        // The circle is 10 wider than the slider value: 30 gives a frame of 40 and a corner radius
        // of 20, half the side, which makes it round.
        o->brushLabel->setFrame(Rect(0, 0, brush + 10, brush + 10));
        o->brushLabelBorder->setFrame(Rect(0, 0, brush + 10, brush + 10));
        o->brushLabelBorder->setCornerRadius((brush + 10) / 2);
        st->isBrushSizeUpdated = false;
    }
    // In canvas points: on screen the brush is 1.3 times the slider value at every zoom.
    st->brushSize = brush / st->ImageViewScale * 1.3;
    // For example, a slider value of 20 at zoom 2 gives 13 canvas points, which show as 26 on
    // screen.
    o->canvasView->kBrushScaleChanged(st->brushSize);
    o->canvasView->setBrushOpacity(st->alpha);
    if (st->drawingModeGL == TNEditingState::CanvasMode::Recolor) {
        // After the size change (which whitens the canvas's brush colour): the recolour
        // choice is handed over for every stroke.
        o->canvasView->setRecolorModeColor(st->reColorColor);
        o->canvasView->setRecolorModeAlgo(st->recolorAlgoGL);
    } else {
        o->canvasView->setDrawingMode(static_cast<std::int32_t>(st->drawingModeGL));
    }
    // Comes after size, opacity and mode, so the stroke's first point is already drawn with them.
    o->canvasView->touchesBeganAtPoint(st->lastTouch);
    addMagnifyingGlassAtPoint(st->lastPoint);
}

void TNTouchLayer::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    auto root = m_root.lock();
    if (!o || !st || !root) return;
    if (st->shouldIgnoreConcurrentTouchEvents || touches.empty()) return;
    const std::size_t touchCount = event ? event->allTouches().size() : touches.size();
    // A second finger that arrives before the lock draws nothing and moves nothing.
    if (touchCount >= 2 && root->userInteractionEnabled) return;
    // Two touches get this far only after the lock has switched the root view off. The stroke then
    // goes on, provided its circle is already showing.
    if (touchCount > 1 || st->isPanning) {
        if (o->brushLabel->isHidden()) return;
    } else if (!o->subViewForBrushButton->isHidden() && o->brushLabel->isHidden()) {
        return;
    }
    Touch* touch = *touches.begin();
    const Point p = touch->locationInView(o->canvasView.get());
    if (o->brushLabel->isHidden()) {
        o->brushLabel->setHidden(false);
        std::weak_ptr<TNTouchLayer> weak = weak_from_this();
        // The lock follows a little after the first move, so a second finger arriving before then
        // can still start a pinch or pan.
        platform::foundation::dispatch::main().after(0.2, [weak] {
            if (auto layer = weak.lock()) layer->setUserInterActionNo();
        });
    }
    st->lastPoint = touch->locationInView(o->subView.get());
    // The one touch is read in several coordinate systems: the circle's container here, the canvas
    // for painting, the root view for the loupe.
    o->brushLabel->setCenter(touch->locationInView(o->subViewForBrushLabelMove.get()));
    if (!o->brushLabel->isHidden()) {
        o->canvasView->touchesMovedToPoint(p);
        st->lastTouch = p;
    }
    magnifyingGlassPositionChanged(touch->locationInView(root.get()));
    ++st->touchMoveCounter;
}

void TNTouchLayer::touchesEnded() {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    auto root = m_root.lock();
    if (!o || !st || !root) return;
    if (st->shouldIgnoreConcurrentTouchEvents) return;
    st->dateTouchEnd = touchClockNow();
    char line[96];
    std::snprintf(line, sizeof line, "Touch duration: %0.3f, touchMoveCounter: %d",
                  st->dateTouchEnd - st->dateTouchStart, static_cast<int>(st->touchMoveCounter));
    log::info(line);
    // The canvas closes the stroke before the hook runs, so the undo and redo buttons are set from
    // its stacks as they stand afterwards.
    o->canvasView->handleTouchesCancelled();
    m_hooks.strokeEnded();
    // A lock still waiting from a short stroke finds this set and leaves the root view on.
    st->isTouchEnded = true;
    root->userInteractionEnabled = true;
    o->brushLabel->setHidden(true);
    removeMagnifyingGlass();
}

// Does not ask whether the touch was being ignored: the root view gets its interaction back in
// either case.
void TNTouchLayer::touchesCancelled() {
    auto st = m_state.lock();
    auto root = m_root.lock();
    if (!st || !root) return;
    st->isTouchEnded = true;
    root->userInteractionEnabled = true;
    removeMagnifyingGlass();
}

// Runs delayed from touchesMoved. The touch may have ended meanwhile, and locking then would leave
// the root view dead with no touchesEnded to come and unlock it.
void TNTouchLayer::setUserInterActionNo() {
    auto st = m_state.lock();
    auto root = m_root.lock();
    if (st && root && !st->isTouchEnded) root->userInteractionEnabled = false;
}

// ---------------------------------------------------------------- brush circle

void TNTouchLayer::createBrushLabel() {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    if (!o || !st) return;
    const double brush = st->brush;
    o->brushLabel = View::create(Rect(0, 0, brush + 10, brush + 10));
    o->brushLabel->accessibilityIdentifier = "brushLabel";
    o->brushLabel->setBackgroundColor(Color::clear());
    o->brushLabel->shadow.color = Color::black();
    o->brushLabel->shadow.radius = 2;
    o->brushLabel->shadow.opacity = 0.2;
    o->brushLabel->shadow.offset = {0, 0};
    // The circle lies under the finger, so it must let touches through to the views below.
    o->brushLabel->userInteractionEnabled = false;
    // The border sits in a view of its own because it clips to its bounds; clipping the outer view
    // would cut off the shadow.
    o->brushLabelBorder = View::create(Rect(0, 0, brush + 10, brush + 10));
    o->brushLabelBorder->setClipsToBounds(true);
    o->brushLabelBorder->opaque = false;
    o->brushLabelBorder->setBorderWidth(3);
    o->brushLabelBorder->setBorderColor(Color::white());
    o->brushLabelBorder->setCornerRadius((brush + 10) / 2);
    o->brushLabel->addSubview(o->brushLabelBorder);
    o->brushLabel->setHidden(true);
    o->subViewForBrushLabelMove->addSubview(o->brushLabel);
}

// ---------------------------------------------------------------- loupe

void TNTouchLayer::initializeMagnifyingView() {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    if (!o || !st) return;
    // The last two points lie 10 below the top bar and 10 above the bottom bar, so both bars need
    // their final frames first. A top bar 60 high gives (10, 70).
    o->loupe.install(o->subView->superview(), *o->canvasView,
                     o->subView->backgroundColor().value_or(Color::black()), st->brush, m_hooks.isPad(),
                     {10, o->TopView->frame().height() + 10}, {10, o->BottomView->frame().origin.y - 10});
}

void TNTouchLayer::addMagnifyingGlassAtPoint(Point p) {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    if (!o || !st) return;
    o->loupe.showAt(p, *o->canvasView, st->brush, m_hooks.isPad());
}

void TNTouchLayer::magnifyingGlassPositionChanged(Point p) {
    if (auto o = m_outlets.lock()) o->loupe.follow(p);
}

void TNTouchLayer::removeMagnifyingGlass() {
    if (auto o = m_outlets.lock()) o->loupe.hide();
}

double TNTouchLayer::canvasLayerScale() const {
    auto o = m_outlets.lock();
    return layerScaleOf(o ? o->canvasView.get() : nullptr);
}

// A transform that scales by s and turns by an angle has a = s·cos and b = s·sin, so the
// hypotenuse gives s whatever the turn: 1.2 and 1.6 give 2. No canvas counts as unscaled.
double TNTouchLayer::layerScaleOf(const TNCanvasViewGL* canvas) {
    if (!canvas) return 1;
    const auto t = canvas->transform();
    return std::hypot(t.a, t.b);
}

} // namespace tintora
