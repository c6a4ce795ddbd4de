/*
 * Changes views in place or draws them into images. The look helpers write shadow, corner and
 * background settings or slip an extra view in at index 0, behind the content. The motion helpers
 * start animations and return at once; handlers run from the completion blocks. The four snapshot
 * methods share render(). Shadow paths and inserted views take the view's size at the time of the
 * call, and nothing here updates them after a resize.
 */
#include "ui/ViewEffects.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::BezierPath;
using platform::graphics::DrawingContext;

void ViewEffects::vrn_setShadow(View& view) {
    // A view that clips to its bounds would cut off the shadow, which falls outside them.
    view.setClipsToBounds(false);
    view.shadow.color = Color::black();
    view.shadow.opacity = 0.5;
    view.shadow.radius = 2;
    view.shadow.offset = Size{0, 0};
    view.shadow.path = BezierPath::rect(view.bounds());
    view.setNeedsDisplay();
}

void ViewEffects::vrn_setShadowWithColor(View& view, const Color& color) {
    // The base call goes first because it resets the colour to black and the opacity to 0.5.
    vrn_setShadow(view);
    view.shadow.color = color;
    view.shadow.opacity = 1;
}

void ViewEffects::vrn_AddShadowWithOpacity(View& view, float opacity, double radius) {
    view.setClipsToBounds(false);
    view.shadow.color = Color::black();
    // The radius doubles as the offset: 3 shifts the shadow by 3 on each axis. The shadow path is
    // left alone, so one set earlier by vrn_setShadow stays in use.
    view.shadow.offset = Size{radius, radius};
    view.shadow.radius = radius;
    view.shadow.opacity = opacity;
    view.setNeedsDisplay();
}

void ViewEffects::vrn_roundShapeWithCornerRadius(View& view, double radius) {
    view.setClipsToBounds(false);
    view.setCornerRadius(radius);
    view.shadow.path = BezierPath::roundedRect(view.bounds(), radius);
}

std::shared_ptr<VisualEffectView> ViewEffects::vrn_addBlurEffectWithStyle(View& view, BlurEffectStyle style) {
    view.setBackgroundColor(Color::clear());
    // Only direct subviews are cleared, and before the blur goes in, so the blur view's own
    // background is not touched.
    for (const auto& sub : view.subviews())
        sub->setBackgroundColor(Color::clear());
    auto blur = VisualEffectView::create(style, Rect(0, 0, view.frame().width(), view.frame().height()));
    view.insertSubview(blur, 0);
    return blur;
}

ViewPtr ViewEffects::vrn_setGradientColor(View& view, const Color& first, const Color& second) {
    return vrn_setGradientColor(view, first, second, false);
}

ViewPtr ViewEffects::vrn_setHorizentalGradientColor(View& view, const Color& first, const Color& second) {
    return vrn_setGradientColor(view, first, second, true);
}

ViewPtr ViewEffects::vrn_setGradientColor(View& view, const Color& first, const Color& second,
                                          bool horizentally) {
    // A gradient layer is a view of its own at the back, so several can stack.
    auto layer = View::create(view.bounds());
    layer->accessibilityIdentifier = kGradientLayerIdentifier;
    layer->userInteractionEnabled = false;
    GradientLayer g;
    g.colors = {first, second};
    // Points are fractions of the layer: true runs the first colour at the top into the second at
    // the bottom, false runs left to right.
    if (horizentally) {
        g.startPoint = Point{0.5, 0};
        g.endPoint = Point{0.5, 1};
    } else {
        g.startPoint = Point{0, 0.5};
        g.endPoint = Point{1, 0.5};
    }
    layer->gradient = g;
    view.insertSubview(layer, 0);
    return layer;
}

void ViewEffects::vrn_viewFadeInWithDuration(const ViewPtr& view, double duration, Handler handler) {
    // Starts from the current alpha, so a view that should fade in fully must be at 0 beforehand.
    View::animateWithDuration(
        duration, [view] { view->setAlpha(1); },
        [handler](bool finished) {
            if (handler) handler(finished);
        });
}

void ViewEffects::vrn_viewFadeOutWithDuration(const ViewPtr& view, double duration, Handler handler) {
    View::animateWithDuration(
        duration, [view] { view->setAlpha(0); },
        [handler](bool finished) {
            if (handler) handler(finished);
        });
}

void ViewEffects::vrn_bounceViewWithAnimationTime(const ViewPtr& view, double t, Handler handler) {
    // Two steps of t seconds each, so t = 0.2 takes about 0.4 s in all. The handler gets the
    // second step's flag; the first step's is ignored.
    View::animateWithDuration(
        t, [view] { view->setTransform(AffineTransform::scale(0.75, 0.75)); },
        [view, t, handler](bool) {
            View::animateWithDuration(
                t, 0, 0.45, t, AnimationOptionNone,
                [view] { view->setTransform(AffineTransform::identity()); },
                [handler](bool finished) {
                    if (handler) handler(finished);
                });
        });
}

void ViewEffects::vrn_ApplyBounchEffect(const ViewPtr& view) {
    auto& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    View::animateWithDuration(
        0.2, [view] { view->setTransform(AffineTransform::scale(0.8, 0.8)); },
        [view](bool) {
            auto& app = Application::shared();
            // Each of the two animations has its own begin and end pair, so the calls balance and
            // touches are accepted again after the second one.
            app.endIgnoringInteractionEvents();
            app.beginIgnoringInteractionEvents();
            View::animateWithDuration(
                0.2, [view] { view->setTransform(AffineTransform::identity()); },
                [](bool) { Application::shared().endIgnoringInteractionEvents(); });
        });
}

void ViewEffects::shakeView(View& view) {
    Point c = view.center();
    auto shake = LayerAnimation::basic("position");
    // With the centre at x = 100 the view swings between 85 and 115. One pass there and back takes
    // 0.14 s, two passes 0.28 s.
    shake.fromValue = Point{c.x - 15, c.y};
    shake.toValue = Point{c.x + 15, c.y};
    shake.duration = 0.07;
    shake.autoreverses = true;
    shake.repeatCount = 2;
    view.addAnimation(shake, "position");
}

void ViewEffects::setLeft(View& v, double x) {
    Rect f = v.frame();
    f.origin.x = x;
    v.setFrame(f);
}

void ViewEffects::setTop(View& v, double y) {
    Rect f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

void ViewEffects::setRight(View& v, double right) {
    Rect f = v.frame();
    f.origin.x = right - f.size.width;
    v.setFrame(f);
}

void ViewEffects::setBottom(View& v, double bottom) {
    Rect f = v.frame();
    f.origin.y = bottom - f.size.height;
    v.setFrame(f);
}

void ViewEffects::setWidth(View& v, double w) {
    Rect f = v.frame();
    f.size.width = w;
    v.setFrame(f);
}

void ViewEffects::setHeight(View& v, double h) {
    Rect f = v.frame();
    f.size.height = h;
    v.setFrame(f);
}

void ViewEffects::setSize(View& v, Size size) {
    // The centre is read before the frame changes: a 100 by 50 frame at (10, 10) has its centre at
    // (60, 35), and shrinking it to 40 by 20 moves the origin to (40, 25).
    Point c = v.center();
    Rect f = v.frame();
    f.size = size;
    v.setFrame(f);
    v.setCenter(c);
}

void ViewEffects::resetTransform(View& v) {
    v.setTransform(AffineTransform::identity());
}

void ViewEffects::resetAlpha(View& v) {
    v.setAlpha(1);
}

namespace {
ImagePtr render(View& view, const Rect& rect, bool opaque, double scale) {
    auto ctx = DrawingContext::createImageContext(rect.size, opaque, scale);
    if (!ctx) return nullptr;
    // Moves the rect's corner to the image origin: for a rect at (20, 30), that point of the view
    // lands at (0, 0).
    ctx->translate(-rect.x(), -rect.y());
    view.renderInContext(*ctx);
    return ctx->makeImage();
}
} // namespace

ImagePtr ViewEffects::vrn_snapshotView(View& view) {
    return render(view, Rect(0, 0, view.bounds().width(), view.bounds().height()), true,
                  Screen::main().scale());
}

ImagePtr ViewEffects::vrn_snapshotViewOfRect(View& view, const Rect& rect) {
    return render(view, rect, true, Screen::main().scale());
}

ImagePtr ViewEffects::imageFromCanvas(View& view) {
    return render(view, Rect(0, 0, view.bounds().width(), view.bounds().height()), false,
                  Screen::main().scale());
}

ImagePtr ViewEffects::snapShotOfViewWithSubviews(View& view) {
    // One pixel per point whatever the screen: a 100 by 50 view gives 100 by 50 pixels, where
    // imageFromCanvas on a screen of scale 2 gives 200 by 100.
    return render(view, Rect(0, 0, view.bounds().width(), view.bounds().height()), false, 1.0);
}

} // namespace tintora
