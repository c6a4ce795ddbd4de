#pragma once
// The view tree. A view's layer is folded into the view as properties (corner radius,
// border, shadow, gradient, mask, alpha, transform, anchor point). Views are shared
// objects made with `View::create()` or `ui::make<T>(...)`; a view owns its subviews and
// points back to its superview without owning it.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

using graphics::AffineTransform;
using graphics::Color;
using graphics::EdgeInsets;
using graphics::ImagePtr;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

class View;
class Window;
class ViewController;
class GestureRecognizer;
class Touch;
class Event;
using ViewPtr = std::shared_ptr<View>;

template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    p->didCreate();
    return p;
}

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// Autoresizing mask bits, as the platform has them.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

struct Shadow {
    Color color = Color::black();
    double opacity = 0; // 0 = no shadow
    Size offset{0, -3};
    double radius = 3;
    std::optional<graphics::BezierPath> path;
};

struct GradientLayer {
    std::vector<Color> colors;
    std::vector<double> locations; // empty = evenly spread
    Point startPoint{0.5, 0};      // unit coordinates of the bounds
    Point endPoint{0.5, 1};
    Rect frame; // in the view's bounds; zero = whole bounds
};

// Which corners a corner radius applies to (the layer's maskedCorners).
enum CornerMask : unsigned {
    MinXMinYCorner = 1,
    MaxXMinYCorner = 2,
    MinXMaxYCorner = 4,
    MaxXMaxYCorner = 8,
    AllCorners = 15
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    static ViewPtr create(const Rect& frame = {}) { return make<View>(frame); }
    // Called once by `make` after construction: subclasses build their subviews here
    // (shared_from_this works from this point on).
    virtual void didCreate() {}
    // The class name shown in tree dumps.
    virtual std::string className() const { return "UIView"; }

    // ---- geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point c);
    AffineTransform transform() const { return m_transform; }
    void setTransform(const AffineTransform& t);
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point p); // keeps the position (center) as the platform does
    unsigned autoresizingMask = AutoresizingNone;
    bool autoresizesSubviews = true;

    // ---- appearance
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> c);
    double alpha() const { return m_alpha; }
    void setAlpha(double a);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool h);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool c);
    bool opaque = false;
    ContentMode contentMode = ContentMode::ScaleToFill;
    std::optional<Color> tintColor; // nullopt inherits from the superview
    Color effectiveTintColor() const;

    // Layer properties.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    unsigned maskedCorners = AllCorners;
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& c);
    Shadow shadow;
    std::optional<GradientLayer> gradient;
    // A mask: the view is shown only where the mask path (in bounds coordinates) or the
    // mask view's alpha covers it.
    std::optional<graphics::BezierPath> maskPath;
    ViewPtr maskView;
    double contentScaleFactor = 0; // 0 = the screen's scale

    // ---- tree
    View* superview() const { return m_superview; }
    const std::vector<ViewPtr>& subviews() const { return m_subviews; }
    void addSubview(const ViewPtr& v);
    void insertSubview(const ViewPtr& v, std::size_t index);
    void insertSubviewAbove(const ViewPtr& v, const ViewPtr& sibling);
    void insertSubviewBelow(const ViewPtr& v, const ViewPtr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& v);
    void sendSubviewToBack(const ViewPtr& v);
    void exchangeSubviews(std::size_t a, std::size_t b);
    bool isDescendantOf(const View* v) const;
    Window* window() const;
    ViewPtr viewWithTag(int tag);
    // First descendant (or self) whose accessibility identifier matches.
    ViewPtr viewWithIdentifier(const std::string& identifier);
    int tag = 0;

    // Hooks.
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}

    // ---- layout
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const {
        (void)size;
        return bounds().size;
    }
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void sizeToFit();

    // ---- drawing
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& r);
    // Draws the view's own content in bounds coordinates (background, border and
    // subviews are drawn by the renderer). As on the platform, the result is kept as the
    // view's backing bitmap and drawn again only after `setNeedsDisplay` or a change of
    // the bounds size, so a subclass whose content changes must call `setNeedsDisplay`.
    virtual void draw(graphics::DrawingContext& ctx, const Rect& rect);
    // Renders this view and its subtree into an image of its bounds size.
    ImagePtr snapshotImage(double scale = 0, bool afterScreenUpdates = true);
    // Renders the subtree into `ctx` in this view's bounds coordinates.
    void renderInContext(graphics::DrawingContext& ctx);

    // ---- coordinates and hit testing
    Point convertPointTo(Point p, const View* to) const; // to == nullptr: window coordinates
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    virtual ViewPtr hitTest(Point p, const Event* event);
    virtual bool pointInside(Point p, const Event* event) const;
    // Asked before a recogniser attached to this view, or to an ancestor of this touched
    // view, leaves the Possible state; false makes it fail (controls keep their taps).
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* g) {
        (void)g;
        return true;
    }
    bool userInteractionEnabled = true;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;

    // ---- touches: the responder chain goes to the owning view controller for a
    // controller's root view, else to the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return m_viewController; } // set for a controller's root view
    void setViewController(ViewController* vc) { m_viewController = vc; }

    // ---- gestures
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestures; }

    // ---- accessibility and text for scripts and tree dumps
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;
    // The text this view shows (a label's text, a button's title); empty for plain views.
    virtual std::string displayedText() const { return {}; }

    // ---- block animations (run-loop clock). Inside `animations`, changes of frame, bounds,
    // center, transform, alpha, background colour and corner radius animate from their
    // current values; the model values change at once. `completion(finished)` runs at the
    // end, with false when the animation was removed before.
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animateWithDuration(double duration, Animations animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options, Animations animations,
                                    Completion completion = {});
    // A spring: `dampingRatio` 1 settles without overshoot, smaller values oscillate;
    // `initialVelocity` is in units of the whole distance per second.
    static void animateWithDuration(double duration, double delay, double dampingRatio,
                                    double initialVelocity, unsigned options, Animations animations,
                                    Completion completion = {});
    // Keyframes: inside `animations`, call `addKeyframeWithRelativeStartTime` (times are
    // fractions of `duration`).
    static void animateKeyframesWithDuration(double duration, double delay, unsigned options,
                                             Animations animations, Completion completion = {});
    static void addKeyframeWithRelativeStartTime(double relativeStart, double relativeDuration,
                                                 Animations animations);
    // A transition of one view's content (cross-dissolve, flips) while `animations` change it.
    static void transitionWithView(const ViewPtr& view, double duration, unsigned options,
                                   Animations animations, Completion completion = {});
    // Replaces `from` by `to` in from's superview with a transition (`to` takes from's place
    // unless AnimationOptionShowHideTransitionViews, which hides `from` and shows `to`).
    static void transitionFromView(const ViewPtr& from, const ViewPtr& to, double duration, unsigned options,
                                   Completion completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // ---- layer animations, by key (a new one under a used key replaces the old)
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    const LayerAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // Removes the layer animations and the block animations of this view (their
    // completions get finished = false).
    void removeAllAnimations();
    // Whether any block or layer animation currently drives this view.
    bool hasRunningAnimations() const;
    // The shown value of a layer key path ("transform.rotation.z", "opacity", "position.y", ...).
    std::optional<AnimationValue> presentationValueForKeyPath(const std::string& keyPath) const;
    // The model value of a layer key path.
    std::optional<AnimationValue> valueForKeyPath(const std::string& keyPath) const;

    // ---- animation support: the presentation values while an animation runs
    struct Presentation {
        Rect bounds;
        Point center;
        AffineTransform transform;
        double alpha = 1;
        std::optional<Color> backgroundColor;
        double cornerRadius = 0;
        double borderWidth = 0;
        Color borderColor = Color::black();
    };
    Presentation presentation() const;
    void setPresentation(const std::optional<Presentation>& p);

    // Region that changed since the last render, in window coordinates (null when clean).
    static Rect takeDirtyRegion(Window* w);
    // The area this view and its subtree cover on screen (shadows, unclipped subviews),
    // in window coordinates, using presentation values.
    Rect visualRectInWindow() const;

protected:
    void markDirty();
    // Whether the view's own drawing stays where it is when its size goes from `from` to
    // `to`, so that a clipping view resized without moving its origin changes on screen only
    // between its old and new edges (an image placed without scaling).
    virtual bool drawingStaysWhenResized(Size from, Size to) const {
        (void)from, (void)to;
        return false;
    }
    // Whether the view's drawing is a frame presented anew each time (a GPU view's image):
    // it is then drawn straight into the window's frame on every repaint instead of through a
    // kept bitmap, which would cost one more copy of every frame.
    virtual bool drawsFrameDirectly() const { return false; }

private:
    friend class Window;
    friend class ViewRenderer;
    friend class AnimationEngine;
    friend class GestureArbiter;
    Rect visualRectInSuperview(bool ignoreHidden) const;
    Rect subtreeVisualRect() const;
    void markVisualRect(const Rect& windowRect);
    void autoresizeSubviews(Size oldSize);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    void layoutSubtreeIfNeeded();
    void animatableWillChange(int property);
    // Shadow bitmap cached between renders (the blur is the costly part).
    struct ShadowCache;
    std::shared_ptr<ShadowCache> m_shadowCache;
    struct ContentCache;
    std::shared_ptr<ContentCache> m_contentCache;
    bool m_contentInvalid = true;
    // The bitmap of the whole subtree, re-composited while only this view's position, alpha
    // or transform change; `m_subtreeChanged` says something under it changed since it was
    // last painted (set by the descendants' changes).
    struct LayerCache;
    std::shared_ptr<LayerCache> m_layerCache;
    bool m_subtreeChanged = true;
    void markSubtreeChanged(bool includingSelf);
    bool resizeMovesOnlyAnEdge(const Rect& newFrame) const;
    void markMovedEdges(Size old);
    bool m_baseDrawCalled = false; // the empty base draw ran: the view may have no content
    int m_blockingAnimations = 0;  // running animations without AllowUserInteraction
    Rect m_bounds;
    Point m_center;
    AffineTransform m_transform;
    Point m_anchorPoint{0.5, 0.5};
    std::optional<Color> m_backgroundColor;
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_clipsToBounds = false;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    View* m_superview = nullptr;
    std::vector<ViewPtr> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestures;
    ViewController* m_viewController = nullptr;
    bool m_needsLayout = true;
    std::optional<Presentation> m_presentation;
    Window* m_window = nullptr;
    void setWindowRecursive(Window* w);
};

} // namespace platform::ui
