// The loupe over the selective-colour canvas: a magnified copy of the canvas around the
// finger, parked at the top left below the top bar and moved to the bottom when the finger
// comes near it, with a ring the size of the brush.

#include "selectivecolor/TNLoupe.h"

#include "selectivecolor/TNCanvasViewGL.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;

// The minimum side wins for small brushes: on a phone a brush of 40 gives 80, raised to 100, while
// a brush of 80 gives 120.
double TNLoupe::sideForBrush(double brush, bool pad) {
    const float side = pad ? std::max(static_cast<float>(brush) + 10 + 40, 130.0f)
                           : std::max(static_cast<float>(brush) + 10 + 30, 100.0f);
    return side;
}

// Must run before showAt, which uses the holder without checking it. The side set here has no
// minimum; showAt resizes both holder and glass through sideForBrush at each stroke.
void TNLoupe::install(View* root, TNCanvasViewGL& canvas, const Color& fill, double brush, bool pad,
                      Point topAnchor, Point bottomAnchor) {
    const double extra = pad ? 40 : 30;
    const double side0 = brush + 10 + extra;
    holder = View::create(Rect(0, 0, side0, side0));
    holder->accessibilityIdentifier = "holder";
    holder->shadow.color = Color::black();
    holder->shadow.radius = 4;
    holder->shadow.opacity = 0.2;
    holder->shadow.offset = {0, 0};
    holder->setBackgroundColor(Color::clear());
    // The holder lies over the canvas, so it must not take the touches meant for painting.
    holder->userInteractionEnabled = false;
    // The canvas makes its glass here, so the call has to come before magnifyingGlass is read.
    canvas.initializeMagnifyingGlassWithRect(Rect(0, 0, side0, side0));
    if (auto glass = canvas.magnifyingGlass) {
        glass->setBackgroundFillColor(fill);
        holder->addSubview(glass);
    }
    holder->setHidden(true);
    if (root) root->addSubview(holder);
    this->topAnchor = topAnchor;
    this->bottomAnchor = bottomAnchor;
}

void TNLoupe::showAt(Point p, TNCanvasViewGL& canvas, double brush, bool pad) {
    auto glass = canvas.magnifyingGlass;
    // The ring is made once, at the first stroke, and reused; its size here is provisional, since
    // updateLabelFrame sets the real one below.
    if (!label) {
        label = View::create(Rect(0, 0, brush + 10, brush + 10));
        label->accessibilityIdentifier = "label";
        label->setBorderWidth(3);
        label->setBorderColor(Color(1, 1, 1, 0.75));
        label->contentMode = ContentMode::ScaleAspectFit;
        label->setClipsToBounds(false);
        label->setCornerRadius((brush + 10) / 2);
        label->userInteractionEnabled = false;
        if (glass) {
            glass->addSubview(label);
            label->setCenter({glass->bounds().width() / 2, glass->bounds().height() / 2});
        }
    }
    const double side = sideForBrush(brush, pad);
    holder->setFrame(Rect(0, 0, side, side));
    if (glass) {
        glass->setFrame(Rect(0, 0, side, side));
        // The glass has just changed size, so its uniforms are brought up to date with the new
        // frame.
        glass->updateUniformsForNewFrame();
    }
    // Needs the holder's new frame, from which the ring's diameter and centre are worked out.
    updateLabelFrame(canvas);
    // Passing {0, 0} ignores where the last stroke left the loupe: it starts at the top unless the
    // finger is near there.
    holder->setCenter(centerFor(p, {0, 0}));
    if (View* root = holder->superview())
        for (const auto& v : root->subviews())
            if (v == holder) {
                root->bringSubviewToFront(v);
                break;
            }
}

void TNLoupe::updateLabelFrame(TNCanvasViewGL& canvas) {
    auto glass = canvas.magnifyingGlass;
    if (!label || !glass) return;
    const double textureSide = glass->getMagnifyTextureSize().width;
    // Scales the brush from texture units to the holder's width, then divides by 1.2: a holder of
    // 100, a brush of 36 and a texture side of 120 give 25. A texture without a size gives a ring
    // of zero instead of a division by zero.
    const double d =
        textureSide > 0 ? holder->frame().width() * (canvas.getCurrentBrushSize() / textureSide) / 1.2 : 0;
    label->setFrame(Rect(0, 0, d, d));
    label->setCornerRadius(d / 2);
    label->setCenter({holder->bounds().width() / 2, holder->bounds().height() / 2});
    label->setNeedsDisplay();
}

// Each parking place has a zone reaching 50 points beyond the loupe on every side. A finger in the
// top zone sends the loupe to the bottom, one in the bottom zone sends it to the top, and
// elsewhere it stays put, so it doesn't swing back as soon as the finger leaves a zone. With the
// top anchor at (0, 100) and a side of 100, the top zone spans x -50 to 150 and y 50 to 250.
Point TNLoupe::centerFor(Point p, Point c) const {
    const double w = holder->frame().width();
    const double h = holder->frame().height();
    const Point T = topAnchor;
    const Point B = bottomAnchor;
    const Rect topZone(T.x - 50, T.y - 50, w + 100, h + 100);
    // The bottom anchor is the loupe's lower left corner, so the zone and the centre are measured
    // upwards from it by the height.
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

void TNLoupe::follow(Point p) {
    // A local copy for the animation blocks to capture, which keeps the view alive until they have
    // run.
    auto holder = this->holder;
    if (!holder) return;
    if (holder->isHidden()) {
        // Made transparent before it is unhidden, so the fade starts from nothing.
        holder->setAlpha(0);
        holder->setHidden(false);
        View::animateWithDuration(0.2, [holder] { holder->setAlpha(1); });
    }
    const Point current = holder->center();
    const Point next = centerFor(p, current);
    // Animates only on a real change of place, not on every finger move.
    if (next.x != current.x || next.y != current.y)
        View::animateWithDuration(0.25, [holder, next] { holder->setCenter(next); });
}

void TNLoupe::hide() {
    auto holder = this->holder;
    if (!holder) return;
    View::animateWithDuration(
        0.2, [holder] { holder->setAlpha(0); },
        [holder](bool finished) {
            // Hidden only if the fade ran to its end; the hidden flag is what makes the next
            // follow fade the loupe in again.
            if (finished) holder->setHidden(true);
        });
}

} // namespace tintora
