// The touch layer of the editor screen: one finger on the drawing area paints a stroke,
// a second finger never paints, two fingers (one in pan mode) zoom and pan the canvas within
// fixed limits, and the brush circle and the loupe follow the stroke.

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
double now() {
    return platform::foundation::RunLoop::main().now();
}
} // namespace

// ---------------------------------------------------------------- gestures

void TNEditingViewController::setGesture(const ViewPtr& root) {
    root->userInteractionEnabled = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    pinchges = PinchGestureRecognizer::create([weak](PinchGestureRecognizer& g) {
        if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock())) vc->scalePiece(g);
    });
    panges = PanGestureRecognizer::create([weak](PanGestureRecognizer& g) {
        if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock())) vc->detectPan(g);
    });
    panges->minimumNumberOfTouches = 2;
    pinchges->delegate = self();
    panges->delegate = self();
    root->addGestureRecognizer(pinchges);
    root->addGestureRecognizer(panges);
}

bool TNEditingViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    GestureRecognizer*, GestureRecognizer*) {
    return true;
}

void TNEditingViewController::scalePiece(PinchGestureRecognizer& g) {
    if (!subViewForBrushButton->isHidden() || g.numberOfTouches() <= 1) return;
    ImageViewScale = canvasLayerScale();
    const double s = ImageViewScale * g.scale();
    // A step outside the limits is dropped and the recogniser's scale is kept, so the
    // fingers must come back inside the limits before zooming goes on.
    if (s > flCanvasViewScaleToFit * 15 || s < flMinZoomScale * 0.9) return;
    adjustAnchorPointForGestureRecognizer(g);
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        canvasView->setTransform(canvasView->transform().scaled(g.scale(), g.scale()));
        g.setScale(1);
    }
    isBrushSizeUpdated = true;
}

void TNEditingViewController::adjustAnchorPointForGestureRecognizer(GestureRecognizer& g) {
    if (g.state() == GestureState::Began) {
        const Point l = g.locationInView(canvasView.get());
        const auto b = canvasView->bounds().size;
        if (b.width > 0 && b.height > 0) {
            canvasView->setAnchorPoint({l.x / b.width, l.y / b.height});
            canvasView->setCenter(g.locationInView(canvasView->superview()));
        }
    }
    if (g.state() == GestureState::Began || g.state() == GestureState::Changed) {
        removeMagnifyingGlass();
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
    g.setTranslation({0, 0}, parent);
}

// ---------------------------------------------------------------- touches

void TNEditingViewController::touchesBegan(const std::set<Touch*>& touches, const Event* event) {
    dateTouchStart = now();
    touchMoveCounter = 0;
    const bool onDrawingArea = std::any_of(touches.begin(), touches.end(), [this](Touch* t) {
        return t->view() && subView && t->view()->frame() == subView->frame();
    });
    if (!onDrawingArea) {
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
    if (touchCount > 1 || isPanning) return;

    Touch* touch = *touches.begin();
    isTouchEnded = false;
    lastPoint = touch->locationInView(view().get());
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
    canvasView->touchesBeganAtPoint(lastTouch);
    addMagnifyingGlassAtPoint(lastPoint);
}

void TNEditingViewController::touchesMoved(const std::set<Touch*>& touches, const Event* event) {
    if (shouldIgnoreConcurrentTouchEvents || touches.empty()) return;
    const std::size_t touchCount = event ? event->allTouches().size() : touches.size();
    // A second finger that arrives before the lock draws nothing and moves nothing.
    if (touchCount >= 2 && view()->userInteractionEnabled) return;
    if (touchCount > 1 || isPanning) {
        if (brushLabel->isHidden()) return;
    } else if (!subViewForBrushButton->isHidden() && brushLabel->isHidden()) {
        return;
    }
    Touch* touch = *touches.begin();
    const Point p = touch->locationInView(canvasView.get());
    if (brushLabel->isHidden()) {
        brushLabel->setHidden(false);
        std::weak_ptr<ViewController> weak = weak_from_this();
        platform::foundation::dispatch::main().after(0.2, [weak] {
            if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock()))
                vc->setUserInterActionNo();
        });
    }
    lastPoint = touch->locationInView(subView.get());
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
    canvasView->handleTouchesCancelled();
    checkUndoRedoButtonState();
    isTouchEnded = true;
    view()->userInteractionEnabled = true;
    brushLabel->setHidden(true);
    removeMagnifyingGlass();
}

void TNEditingViewController::touchesCancelled(const std::set<Touch*>&, const Event*) {
    isTouchEnded = true;
    view()->userInteractionEnabled = true;
    removeMagnifyingGlass();
}

void TNEditingViewController::setUserInterActionNo() {
    if (!isTouchEnded) view()->userInteractionEnabled = false;
}

// ---------------------------------------------------------------- brush circle

void TNEditingViewController::createBrushLabel() {
    brushLabel = View::create(Rect(0, 0, brush + 10, brush + 10));
    brushLabel->accessibilityIdentifier = "brushLabel";
    brushLabel->setBackgroundColor(Color::clear());
    brushLabel->shadow.color = Color::black();
    brushLabel->shadow.radius = 2;
    brushLabel->shadow.opacity = 0.2;
    brushLabel->shadow.offset = {0, 0};
    brushLabel->userInteractionEnabled = false;
    brushLabelBorder = View::create(Rect(0, 0, brush + 10, brush + 10));
    brushLabelBorder->setClipsToBounds(true);
    brushLabelBorder->opaque = false;
    brushLabelBorder->setBorderWidth(3);
    brushLabelBorder->setBorderColor(Color::white());
    brushLabelBorder->setCornerRadius((brush + 10) / 2);
    brushLabel->addSubview(brushLabelBorder);
    brushLabel->setHidden(true);
    subViewForBrushLabelMove->addSubview(brushLabel);
}

// ---------------------------------------------------------------- loupe

double TNEditingViewController::magnifyingGlassSideForBrush(double brush, bool pad) {
    const float side = pad ? std::max(static_cast<float>(brush) + 10 + 40, 130.0f)
                           : std::max(static_cast<float>(brush) + 10 + 30, 100.0f);
    return side;
}

void TNEditingViewController::initializeMagnifyingView() {
    const double extra = isPad() ? 40 : 30;
    const double side0 = brush + 10 + extra;
    magnifyingGlassParent = View::create(Rect(0, 0, side0, side0));
    magnifyingGlassParent->accessibilityIdentifier = "magnifyingGlassParent";
    magnifyingGlassParent->shadow.color = Color::black();
    magnifyingGlassParent->shadow.radius = 4;
    magnifyingGlassParent->shadow.opacity = 0.2;
    magnifyingGlassParent->shadow.offset = {0, 0};
    magnifyingGlassParent->setBackgroundColor(Color::clear());
    magnifyingGlassParent->userInteractionEnabled = false;
    canvasView->initializeMagnifyingGlassWithRect(Rect(0, 0, side0, side0));
    if (auto glass = canvasView->magnifyingGlass) {
        glass->setBackgroundFillColor(subView->backgroundColor().value_or(Color::black()));
        magnifyingGlassParent->addSubview(glass);
    }
    magnifyingGlassParent->setHidden(true);
    if (View* root = subView->superview()) root->addSubview(magnifyingGlassParent);
    magnifyingGlassTopAnchorPoint = {10, TopView->frame().height() + 10};
    magnifyingGlassBottomAnchorPoint = {10, BottomView->frame().origin.y - 10};
}

void TNEditingViewController::addMagnifyingGlassAtPoint(Point p) {
    auto glass = canvasView->magnifyingGlass;
    if (!magnifyLabel) {
        magnifyLabel = View::create(Rect(0, 0, brush + 10, brush + 10));
        magnifyLabel->accessibilityIdentifier = "magnifyLabel";
        magnifyLabel->setBorderWidth(3);
        magnifyLabel->setBorderColor(Color(1, 1, 1, 0.75));
        magnifyLabel->contentMode = ContentMode::ScaleAspectFit;
        magnifyLabel->setClipsToBounds(false);
        magnifyLabel->setCornerRadius((brush + 10) / 2);
        magnifyLabel->userInteractionEnabled = false;
        if (glass) {
            glass->addSubview(magnifyLabel);
            magnifyLabel->setCenter({glass->bounds().width() / 2, glass->bounds().height() / 2});
        }
    }
    const double side = magnifyingGlassSideForBrush(brush, isPad());
    magnifyingGlassParent->setFrame(Rect(0, 0, side, side));
    if (glass) {
        glass->setFrame(Rect(0, 0, side, side));
        glass->updateUniformsForNewFrame();
    }
    updateMagnifyLabelFrame();
    magnifyingGlassParent->setCenter(magnifyingGlassCenterWithTouchPoint(p, {0, 0}));
    if (View* root = magnifyingGlassParent->superview())
        for (const auto& v : root->subviews())
            if (v == magnifyingGlassParent) {
                root->bringSubviewToFront(v);
                break;
            }
}

void TNEditingViewController::updateMagnifyLabelFrame() {
    auto glass = canvasView->magnifyingGlass;
    if (!magnifyLabel || !glass) return;
    const double textureSide = glass->getMagnifyTextureSize().width;
    const double d = textureSide > 0 ? magnifyingGlassParent->frame().width() *
                                           (canvasView->getCurrentBrushSize() / textureSide) / 1.2
                                     : 0;
    magnifyLabel->setFrame(Rect(0, 0, d, d));
    magnifyLabel->setCornerRadius(d / 2);
    magnifyLabel->setCenter(
        {magnifyingGlassParent->bounds().width() / 2, magnifyingGlassParent->bounds().height() / 2});
    magnifyLabel->setNeedsDisplay();
}

Point TNEditingViewController::magnifyingGlassCenterWithTouchPoint(Point p, Point c) const {
    const double w = magnifyingGlassParent->frame().width();
    const double h = magnifyingGlassParent->frame().height();
    const Point T = magnifyingGlassTopAnchorPoint;
    const Point B = magnifyingGlassBottomAnchorPoint;
    const Rect topZone(T.x - 50, T.y - 50, w + 100, h + 100);
    const Rect bottomZone(B.x - 50, B.y - h - 50, w + 100, h + 100);
    const bool inTop = topZone.contains(p);
    const bool inBottom = bottomZone.contains(p);
    const Point topPlace{T.x + w / 2, T.y + h / 2};
    const Point bottomPlace{B.x + w / 2, B.y - h / 2};
    if ((c.x == 0 && c.y == 0) || inTop || inBottom) {
        if (inTop) return inBottom ? Point{0, 0} : bottomPlace;
        return topPlace;
    }
    return c;
}

void TNEditingViewController::magnifyingGlassPositionChanged(Point p) {
    auto holder = magnifyingGlassParent;
    if (holder->isHidden()) {
        holder->setAlpha(0);
        holder->setHidden(false);
        View::animateWithDuration(0.2, [holder] { holder->setAlpha(1); });
    }
    const Point current = holder->center();
    const Point next = magnifyingGlassCenterWithTouchPoint(p, current);
    if (next.x != current.x || next.y != current.y)
        View::animateWithDuration(0.25, [holder, next] { holder->setCenter(next); });
}

void TNEditingViewController::removeMagnifyingGlass() {
    auto holder = magnifyingGlassParent;
    if (!holder) return;
    View::animateWithDuration(
        0.2, [holder] { holder->setAlpha(0); },
        [holder](bool finished) {
            if (finished) holder->setHidden(true);
        });
}

} // namespace tintora
