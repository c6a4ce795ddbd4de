#pragma once
// The root of a view tree on screen. It holds the root view controller, receives touches
// from the host (hit-testing at touch-down, feeding gesture recognisers first), lays out
// and renders its tree: the whole window into an image at the device scale, or only the
// region that changed since the last frame into a persistent frame buffer.

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class GestureArbiter;
class ViewController;
class Window;
using WindowPtr = std::shared_ptr<Window>;

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    // A window filling the current device's screen (or `frame` when given).
    static WindowPtr create();
    static WindowPtr create(const Rect& frame);
    std::string className() const override { return "UIWindow"; }

    // ---- the root view controller: its view fills the window
    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(const std::shared_ptr<ViewController>& vc);

    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // Safe-area insets of the window (the device profile's for a full-screen window).
    graphics::EdgeInsets safeAreaInsets() const;
    void setSafeAreaInsets(const graphics::EdgeInsets& insets) {
        m_safeAreaInsets = insets;
        m_safeAreaSet = true;
    }
    // Pixels per point of renders (the device profile's scale unless set).
    double screenScale() const;
    void setScreenScale(double scale) { m_scale = scale; }

    // ---- touches
    // Injects one finger's change at `windowPoint`. Fingers are told apart by id; a Began
    // for a finger already down is treated as a move. Returns false when the touch was
    // dropped (interaction blocked, no such finger).
    bool injectTouch(int fingerId, TouchPhase phase, Point windowPoint);
    // Several fingers changing in one event (pinch and rotation from a host).
    struct TouchInput {
        int fingerId;
        TouchPhase phase;
        Point location;
    };
    bool injectTouches(const std::vector<TouchInput>& inputs);
    // The fingers that are down now.
    std::vector<Touch*> activeTouches() const;
    // Cancels every touch in progress (the app goes to the background, a modal takes over).
    void cancelAllTouches();

    // ---- layout and rendering
    // Runs pending layout passes of the whole tree, parents before children.
    void layoutIfNeededRecursive();
    // The whole window at the screen scale.
    graphics::ImagePtr renderImage();
    // Only `area` (window points, whole pixels at the screen scale) rendered the same way.
    graphics::ImagePtr renderImage(const Rect& area);
    // Repaints only what changed since the last call into the persistent frame buffer and
    // returns the repainted rectangle in points (null when nothing changed).
    Rect renderDirty();
    // The frame buffer as an image (a copy) and as a Cairo surface for hosts.
    graphics::ImagePtr frameBufferImage() const;
    cairo_surface_t* frameBufferSurface() const { return m_frameBuffer; }
    // The region marked dirty and not yet repainted (window coordinates): its bounding box,
    // and the boxes it is kept as (a few apart, each the union of the marks that overlap).
    Rect pendingDirtyRegion() const { return m_dirty; }
    const std::vector<Rect>& pendingDirtyParts() const { return m_dirtyParts; }
    static constexpr std::size_t kMaxDirtyParts = 8;
    void addDirtyRect(const Rect& r);
    // Colour painted behind the tree (the window's background colour when set).
    graphics::Color clearColor = graphics::Color::black();

    GestureArbiter& gestureArbiter() { return *m_arbiter; }
    bool isVisible() const { return m_visible; }

private:
    friend class View;
    friend class GestureArbiter;
    void dispatch(const std::vector<Touch*>& changed);
    void deliverToViews(const std::vector<Touch*>& touches, TouchPhase phase);
    void releaseHeldTouches();
    std::vector<Touch*> activeTouchesAndHeld() const;
    void cancelTouchInView(Touch* t);
    void detachRecognizer(GestureRecognizer* g);
    Event makeEvent() const;
    void ensureFrameBuffer();

    void installRootView();
    // Set as the window goes: declared before what it lets go, so it outlives all of that.
    bool m_closing = false;
    std::shared_ptr<ViewController> m_rootViewController;
    bool m_visible = false;
    bool m_rootAppeared = false;
    graphics::EdgeInsets m_safeAreaInsets;
    bool m_safeAreaSet = false;
    double m_scale = 0;
    std::map<int, std::unique_ptr<Touch>> m_touches;
    std::vector<std::unique_ptr<Touch>> m_heldTouches; // lifted, end not yet delivered
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<GestureArbiter> m_arbiter;
    Rect m_dirty = Rect::null();
    std::vector<Rect> m_dirtyParts;
    cairo_surface_t* m_frameBuffer = nullptr;
    cairo_surface_t* m_scratch = nullptr;
    int m_fbWidth = 0, m_fbHeight = 0;
    double m_fbScale = 0;
    // For tap counting: where and when the last touch lifted.
    Point m_lastTapPoint;
    double m_lastTapTime = -1;
    int m_lastTapCount = 0;
};

} // namespace platform::ui
