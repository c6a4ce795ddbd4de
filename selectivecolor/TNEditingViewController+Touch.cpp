// The touch layer of the editor screen: one finger on the drawing area paints a stroke,
// a second finger never paints, two fingers (one in pan mode) zoom and pan the canvas within
// fixed limits, and the brush circle and the loupe (TNLoupe) follow the stroke.

#include "selectivecolor/TNEditingViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cstdio>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Point;
namespace log = platform::foundation::log;

namespace {
// Turns touches into strokes and two-finger gestures into zoom and pan, with one shared signal
// between them: the brush circle is visible only once a stroke has moved. touchesBegan sets up the
// canvas and the loupe, touchesMoved draws and shows the circle, and touchesEnded closes the
// stroke. A gesture that finds the circle visible hides it and has the canvas take the stroke
// back. Shortly after a stroke's first move the view stops accepting touches, and it accepts them
// again when the touch ends or is cancelled.
double now() {
    return platform::foundation::RunLoop::main().now();
}
} // namespace

// ---------------------------------------------------------------- gestures

void TNEditingViewController::setGesture(const ViewPtr& root) {
    root->userInteractionEnabled = true;
    // Held weakly, because the recognisers are attached to the controller's own view and a strong
    // reference would keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    pinchges = PinchGestureRecognizer::create([weak](PinchGestureRecognizer& g) {
        if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock())) vc->scalePiece(g);
    });
    panges = PanGestureRecognizer::create([weak](PanGestureRecognizer& g) {
        if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock())) vc->detectPan(g);
    });
    // One finger is left for painting; panAndZoomAction lowers this to 1 and the drawing modes set
    // it back to 2.
    panges->minimumNumberOfTouches = 2;
    pinchges->delegate = self();
    panges->delegate = self();
    root->addGestureRecognizer(pinchges);
    root->addGestureRecognizer(panges);
}

bool TNEditingViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    GestureRecognizer*, GestureRecognizer*) {
    // Pinch and pan have to run together, so that two fingers can zoom and move the canvas in one
    // motion.
    return true;
}

void TNEditingViewController::scalePiece(PinchGestureRecognizer& g) {
    // Zooming waits while the brush panel is open. With one finger left of a pinch the location
    // would jump to that finger, so such steps are dropped.
    if (!subViewForBrushButton->isHidden() || g.numberOfTouches() <= 1) return;
    ImageViewScale = canvasLayerScale();
    // g.scale() is the step since the last reset, so the product is the scale the canvas would
    // get. At scale 2 a step of 1.1 gives 2.2. With both reference scales at 0.5 the limits are
    // 7.5 and 0.45.
    const double s = ImageViewScale * g.scale();
    // A step outside the limits is dropped and the recogniser's scale is kept, so the
    // fingers must come back inside the limits before zooming goes on.
    if (s > flCanvasViewScaleToFit * 15 || s < flMinZoomScale * 0.9) return;
    adjustAnchorPointForGestureRecognizer(g);
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        canvasView->setTransform(canvasView->transform().scaled(g.scale(), g.scale()));
        // Without this reset the steps would compound: readings of 1.1 and then 1.2 would zoom by
        // 1.32 and not by 1.2.
        g.setScale(1);
    }
    isBrushSizeUpdated = true;
}

// Makes the canvas zoom about the fingers. It also ends a stroke that the first finger had begun.
void TNEditingViewController::adjustAnchorPointForGestureRecognizer(GestureRecognizer& g) {
    if (g.state() == GestureState::Began) {
        const Point l = g.locationInView(canvasView.get());
        const auto b = canvasView->bounds().size;
        if (b.width > 0 && b.height > 0) {
            // The anchor is a fraction of the canvas's size: a pinch at (100, 150) on a 400 by 300
            // canvas gives (0.25, 0.5). Moving the anchor alone would make the canvas jump, so the
            // centre is put under the fingers in the same step. The size check avoids a division
            // by zero.
            canvasView->setAnchorPoint({l.x / b.width, l.y / b.height});
            canvasView->setCenter(g.locationInView(canvasView->superview()));
        }
    }
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        removeMagnifyingGlass();
        // Hiding the circle also makes this happen once per stroke: when pinch and pan both
        // report, the second finds it hidden and does not reset the canvas again.
        if (!brushLabel->isHidden()) {
            // The stroke the first finger had started is taken off the screen.
            brushLabel->setHidden(true);
            canvasView->resetUnexpectedDrawingFromUndoStack();
        }
    }
}

void TNEditingViewController::detectPan(PanGestureRecognizer& g) {
    if (!subViewForBrushButton->isHidden()) return;
    View* parent = canvasView->superview();
    // Measured in the superview, the space the centre is in, so the canvas keeps pace with the
    // fingers at any zoom.
    const Point t = g.translationInView(parent);
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        removeMagnifyingGlass();
        if (!brushLabel->isHidden()) {
            brushLabel->setHidden(true);
            canvasView->resetUnexpectedDrawingFromUndoStack();
        }
    }
    if (g.state() == GestureState::Changed) {
        const Point c = canvasView->center();
        canvasView->setCenter({c.x + t.x, c.y + t.y});
    }
    // Zeroed after each call, so the next translation is only the new step. Movement reported with
    // Began is dropped, as the centre changes on Changed alone.
    g.setTranslation({0, 0}, parent);
}

// ---------------------------------------------------------------- touches

void TNEditingViewController::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    dateTouchStart = now();
    touchMoveCounter = 0;
    const bool onDrawingArea = std::any_of(touches.begin(), touches.end(), [this](Touch* t) {
        // A touch counts when its view has the same frame as the holder. The overlay passes this
        // test only while both frames are equal, which is why showOrHideColorPanel gives them one
        // frame.
        return t->view() && subView && t->view()->frame() == subView->frame();
    });
    if (!onDrawingArea) {
        // Stays set until the next touchesBegan, so the moves and the end of this touch are
        // ignored as well.
        shouldIgnoreConcurrentTouchEvents = true;
        return;
    }
    shouldIgnoreConcurrentTouchEvents = false;
    if (!subViewForBrushButton->isHidden()) {
        // The first touch only closes the brush panel.
        hideSubViewForbrushSet();
        shouldIgnoreConcurrentTouchEvents = true;
        return;
    }
    const std::size_t touchCount = event ? event->allTouches().size() : touches.size();
    // No stroke starts here, but the ignore flag stays off, so touchesMoved has to check the
    // finger count and pan mode itself.
    if (touchCount > 1 || isPanning) return;

    Touch* touch = *touches.begin();
    isTouchEnded = false;
    // In the screen's root view, the space the loupe calls take; lastTouch below is in the
    // canvas's own points.
    lastPoint = touch->locationInView(view().get());
    // Width on screen over the untransformed width is the current zoom; an empty canvas counts as
    // 1.
    ImageViewScale =
        canvasView->bounds().width() > 0 ? canvasView->frame().width() / canvasView->bounds().width() : 1;
    lastTouch = touch->locationInView(canvasView.get());
    if (isBrushSizeUpdated) {
        brushLabel->setFrame(Rect(0, 0, brush + 10, brush + 10));
        brushLabelBorder->setFrame(Rect(0, 0, brush + 10, brush + 10));
        brushLabelBorder->setCornerRadius((brush + 10) / 2);
        isBrushSizeUpdated = false;
    }
    // In canvas points: on screen the brush is 1.3 times the slider value at every zoom.
    brushSize = brush / ImageViewScale * 1.3;
    canvasView->kBrushScaleChanged(brushSize);
    canvasView->setBrushOpacity(alpha);
    if (drawingModeGL == CanvasMode::Recolor) {
        // After the size change (which whitens the canvas's brush colour): the recolour
        // choice is handed over for every stroke.
        canvasView->setRecolorModeColor(reColorColor);
        canvasView->setRecolorModeAlgo(recolorAlgoGL);
    } else {
        canvasView->setDrawingMode(static_cast<std::int32_t>(drawingModeGL));
    }
    // Size, opacity and mode or colour are set before this call, so that the first dab already
    // uses them.
    canvasView->touchesBeganAtPoint(lastTouch);
    addMagnifyingGlassAtPoint(lastPoint);
}

void TNEditingViewController::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    if (shouldIgnoreConcurrentTouchEvents || touches.empty()) return;
    const std::size_t touchCount = event ? event->allTouches().size() : touches.size();
    // A second finger that arrives before the lock draws nothing and moves nothing.
    if (touchCount >= 2 && view()->userInteractionEnabled) return;
    if (touchCount > 1 || isPanning) {
        // With several fingers or in pan mode, only a stroke that is already under way goes on.
        if (brushLabel->isHidden()) return;
    } else if (!subViewForBrushButton->isHidden() && brushLabel->isHidden()) {
        return;
    }
    Touch* touch = *touches.begin();
    const Point p = touch->locationInView(canvasView.get());
    // The first move of a stroke. A tap without movement never shows the circle.
    if (brushLabel->isHidden()) {
        brushLabel->setHidden(false);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The delay gives a second finger time to arrive for a gesture. After it
        // setUserInterActionNo shuts further touches out, so a resting palm cannot disturb the
        // stroke.
        platform::foundation::dispatch::main().after(0.2, [weak] {
            if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock()))
                vc->setUserInterActionNo();
        });
    }
    lastPoint = touch->locationInView(subView.get());
    // The circle is a child of the overlay, so its centre has to be in the overlay's coordinates
    // and not in the canvas's.
    brushLabel->setCenter(touch->locationInView(subViewForBrushLabelMove.get()));
    if (!brushLabel->isHidden()) {
        canvasView->touchesMovedToPoint(p);
        lastTouch = p;
    }
    magnifyingGlassPositionChanged(touch->locationInView(view().get()));
    ++touchMoveCounter;
}

void TNEditingViewController::touchesEnded(const std::set<Touch*>&, const Event*) {
    if (shouldIgnoreConcurrentTouchEvents) return;
    dateTouchEnd = now();
    char line[96];
    std::snprintf(line, sizeof line, "Touch duration: %0.3f, touchMoveCounter: %d",
                  dateTouchEnd - dateTouchStart, static_cast<int>(touchMoveCounter));
    log::info(line);
    // The canvas closes the stroke before the undo and redo buttons are refreshed, so that they
    // reflect it.
    canvasView->handleTouchesCancelled();
    checkUndoRedoButtonState();
    isTouchEnded = true;
    // Lifts the lock set during the stroke; left in place, the screen would take no further
    // touches.
    view()->userInteractionEnabled = true;
    brushLabel->setHidden(true);
    removeMagnifyingGlass();
}

// Runs whatever the ignore flag says, so a lock cannot outlive its touch. The circle is left as it
// is, because the gesture handlers read its visibility to decide whether a stroke has to be taken
// back.
void TNEditingViewController::touchesCancelled(const std::set<Touch*>&, const Event*) {
    isTouchEnded = true;
    view()->userInteractionEnabled = true;
    removeMagnifyingGlass();
}

void TNEditingViewController::setUserInterActionNo() {
    // A stroke that ended within the delay has set isTouchEnded, and the view then stays enabled.
    if (!isTouchEnded) view()->userInteractionEnabled = false;
}

// ---------------------------------------------------------------- brush circle

void TNEditingViewController::createBrushLabel() {
    // Two views are needed: the outer one carries the shadow, the inner one clips to the round
    // border. Clipping on the outer view would cut its shadow off.
    brushLabel = View::create(Rect(0, 0, brush + 10, brush + 10));
    brushLabel->accessibilityIdentifier = "brushLabel";
    brushLabel->setBackgroundColor(Color::clear());
    brushLabel->shadow.color = Color::black();
    brushLabel->shadow.radius = 2;
    brushLabel->shadow.opacity = 0.2;
    brushLabel->shadow.offset = {0, 0};
    // The circle lies under the finger; if it took touches, it would become the touch's view and
    // fail the frame test in touchesBegan.
    brushLabel->userInteractionEnabled = false;
    brushLabelBorder = View::create(Rect(0, 0, brush + 10, brush + 10));
    brushLabelBorder->setClipsToBounds(true);
    brushLabelBorder->opaque = false;
    brushLabelBorder->setBorderWidth(3);
    brushLabelBorder->setBorderColor(Color::white());
    brushLabelBorder->setCornerRadius((brush + 10) / 2);
    brushLabel->addSubview(brushLabelBorder);
    // Hidden from the start, since a visible circle means that a stroke is under way.
    brushLabel->setHidden(true);
    subViewForBrushLabelMove->addSubview(brushLabel);
}

// ---------------------------------------------------------------- loupe

void TNEditingViewController::initializeMagnifyingView() {
    // Needs the holder in its superview, the canvas and both bars. The bars' frames are read now,
    // so they should have their final place: a 64-point top bar gives (10, 74), a bottom bar at
    // 468 gives (10, 458).
    loupe.install(subView->superview(), *canvasView, subView->backgroundColor().value_or(Color::black()),
                  brush, isPad(), {10, TopView->frame().height() + 10},
                  {10, BottomView->frame().origin.y - 10});
}

void TNEditingViewController::addMagnifyingGlassAtPoint(Point p) {
    // The brush size is passed for each stroke, as the slider may have moved since the loupe was
    // installed.
    loupe.showAt(p, *canvasView, brush, isPad());
}

void TNEditingViewController::magnifyingGlassPositionChanged(Point p) {
    loupe.follow(p);
}

void TNEditingViewController::removeMagnifyingGlass() {
    // Called on each Began and Changed step of a gesture and at the end of a touch, so also when
    // no loupe is showing.
    loupe.hide();
}

} // namespace tintora
