/*
 * Static helpers that take a view and keep no state of their own: what a call changes lives in the
 * view, such as its shadow, frame, transform or subviews. Later calls can therefore overwrite
 * earlier ones. The animating calls return before the motion ends, and those with a Handler report
 * the end through it.
 */
#pragma once
// Additions to views used all over the app: shadows, rounding, gradients and blur; fade,
// bounce and shake; frame accessors; snapshots.

#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <functional>

namespace tintora {

class ViewEffects {
public:
    ViewEffects() = delete;
    using Handler = std::function<void(bool finished)>;
    // Set as the accessibilityIdentifier of each gradient view, which lets callers find those
    // views among the subviews.
    static constexpr const char* kGradientLayerIdentifier = "vrn_gradientLayer";

    // ---- look
    static void vrn_setShadow(platform::ui::View& view);
    // Same shape as vrn_setShadow, but in the given colour at full opacity.
    static void vrn_setShadowWithColor(platform::ui::View& view, const platform::ui::Color& color);
    // The radius sets both the blur and the offset on each axis.
    static void vrn_AddShadowWithOpacity(platform::ui::View& view, float opacity, double radius);
    // Sets a round shadow path from the current bounds; call it after vrn_setShadow, which would
    // put the rectangular one back.
    static void vrn_roundShapeWithCornerRadius(platform::ui::View& view, double radius);
    // Clears the backgrounds of the view and its direct subviews and returns the blur view
    // inserted behind them, for the caller to resize or remove.
    static std::shared_ptr<platform::ui::VisualEffectView>
    vrn_addBlurEffectWithStyle(platform::ui::View& view, platform::ui::BlurEffectStyle style);
    // Each call adds one more gradient beneath the existing content.
    static platform::ui::ViewPtr vrn_setGradientColor(platform::ui::View& view,
                                                      const platform::ui::Color& first,
                                                      const platform::ui::Color& second);
    // The colours change from top to bottom; the three-argument vrn_setGradientColor runs left to
    // right.
    static platform::ui::ViewPtr vrn_setHorizentalGradientColor(platform::ui::View& view,
                                                                const platform::ui::Color& first,
                                                                const platform::ui::Color& second);
    static platform::ui::ViewPtr vrn_setGradientColor(platform::ui::View& view,
                                                      const platform::ui::Color& first,
                                                      const platform::ui::Color& second, bool horizentally);

    // ---- motion
    static void vrn_viewFadeInWithDuration(const platform::ui::ViewPtr& view, double duration,
                                           Handler handler = {});
    static void vrn_viewFadeOutWithDuration(const platform::ui::ViewPtr& view, double duration,
                                            Handler handler = {});
    static void vrn_bounceViewWithAnimationTime(const platform::ui::ViewPtr& view, double t,
                                                Handler handler = {});
    // Ignores interaction events across the app while it runs, about 0.4 s.
    static void vrn_ApplyBounchEffect(const platform::ui::ViewPtr& view);
    static void shakeView(platform::ui::View& view);

    // ---- frame accessors (superview coordinates)
    static double left(const platform::ui::View& v) { return v.frame().x(); }
    static double top(const platform::ui::View& v) { return v.frame().y(); }
    // Derived from origin and width: x = 60 with a width of 40 gives 100.
    static double right(const platform::ui::View& v) { return v.frame().x() + v.frame().width(); }
    static double bottom(const platform::ui::View& v) { return v.frame().y() + v.frame().height(); }
    static double width(const platform::ui::View& v) { return v.frame().width(); }
    static double height(const platform::ui::View& v) { return v.frame().height(); }
    static void setLeft(platform::ui::View& v, double x);
    static void setTop(platform::ui::View& v, double y);
    // Moves the view and keeps its width, whereas setWidth keeps the left edge.
    static void setRight(platform::ui::View& v, double right);
    static void setBottom(platform::ui::View& v, double bottom);
    static void setWidth(platform::ui::View& v, double w);
    static void setHeight(platform::ui::View& v, double h);
    static void setOriginX(platform::ui::View& v, double x) { setLeft(v, x); }
    static void setOriginY(platform::ui::View& v, double y) { setTop(v, y); }
    // Sets the size about the view's centre.
    static void setSize(platform::ui::View& v, platform::ui::Size size);
    static void resetTransform(platform::ui::View& v);
    static void resetAlpha(platform::ui::View& v);

    // ---- snapshots
    static platform::ui::ImagePtr vrn_snapshotView(platform::ui::View& view);
    // The rect is in the view's own coordinates.
    static platform::ui::ImagePtr vrn_snapshotViewOfRect(platform::ui::View& view,
                                                         const platform::ui::Rect& rect);
    // Unlike vrn_snapshotView, asks for an image that is not opaque, so transparent areas are
    // kept.
    static platform::ui::ImagePtr imageFromCanvas(platform::ui::View& view);
    static platform::ui::ImagePtr snapShotOfViewWithSubviews(platform::ui::View& view);
};

} // namespace tintora
