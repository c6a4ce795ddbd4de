#pragma once
// A screen: owns a root view that it loads lazily, gets appearance and layout callbacks,
// holds child controllers, and presents other controllers modally. Controllers are shared
// objects made with `ui::make<T>(...)`; parent, presenting controller and navigation
// controller are non-owning back references.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class TransitionContext;
class ViewControllerTransitioningDelegate;

class ViewController;
class NavigationController;
class Window;
using ViewControllerPtr = std::shared_ptr<ViewController>;

// Screen edges, as a bit set.
enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1,
    RectEdgeLeft = 2,
    RectEdgeBottom = 4,
    RectEdgeRight = 8
};

enum class ModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
    Popover,
    Automatic
};
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class StatusBarStyle { Default, LightContent, DarkContent };
enum class UserInterfaceStyle { Unspecified, Light, Dark };

// What a navigation bar shows for a controller.
struct NavigationItem {
    std::string title;
    ViewPtr titleView;
    std::vector<ViewPtr> leftBarButtonItems;
    std::vector<ViewPtr> rightBarButtonItems;
    bool hidesBackButton = false;
};

// Where a popover points from. Popovers are shown as a sheet anchored near the source rect.
struct PopoverPresentation {
    View* sourceView = nullptr;
    Rect sourceRect;
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    static ViewControllerPtr create();
    // Called once by `make` after construction.
    virtual void didCreate() {}
    virtual std::string className() const { return "UIViewController"; }

    // ---- the root view
    // Loads the view on first use (loadView, then viewDidLoad).
    ViewPtr view();
    ViewPtr viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { (void)view(); }
    void setView(const ViewPtr& v);
    // Makes the root view; the default is a plain view filling the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // ---- appearance and layout callbacks
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewSafeAreaInsetsDidChange() {}
    virtual void didReceiveMemoryWarning() {}
    // Containers and the window call these around showing or hiding a controller's view.
    // Each pair is balanced; repeated calls in the same direction are ignored, and the
    // calls pass down to child controllers.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return m_appearance; }
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    // ---- naming
    std::string title() const { return m_title; }
    void setTitle(const std::string& t);
    NavigationItem& navigationItem() { return m_navigationItem; }
    std::string storyboardIdentifier;
    std::string storyboardName;

    // ---- children
    const std::vector<ViewControllerPtr>& childViewControllers() const { return m_children; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    ViewController* parentViewController() const { return m_parent; }
    // The nearest navigation controller up the parent chain (or the presenting chain of a
    // controller presented inside one).
    NavigationController* navigationController() const;

    // ---- modal presentation
    void presentViewController(const ViewControllerPtr& vc, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the controller this one presents, or, when it presents none, this
    // controller itself from its presenting controller.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const { return m_presenting; }
    ViewControllerPtr presentedViewController() const { return m_presented; }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    PopoverPresentation popoverPresentation;
    bool modalInPresentation = false;
    // Custom animators for this controller's presentation and dismissal (held weakly, as the
    // platform does; the presenter keeps the delegate).
    std::weak_ptr<ViewControllerTransitioningDelegate> transitioningDelegate;
    UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::Unspecified;
    // Seconds a modal presentation or dismissal animates.
    static constexpr double kModalTransitionDuration = 0.3;

    // ---- status bar and safe area
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    void setNeedsStatusBarAppearanceUpdate() {}
    // Screen edges whose system gestures wait for the app's own (a bit set of RectEdge); no
    // system edge gestures exist here, so the answer changes nothing.
    virtual unsigned preferredScreenEdgesDeferringSystemGestures() const { return RectEdgeNone; }
    // The window's safe area while the view is in one, else the device profile's.
    EdgeInsets safeAreaInsets() const;
    // The size the default root view takes (the device's screen in points).
    static Size screenSize();

    // ---- responder chain: the superview of the root view, else the parent or presenting controller
    Responder* nextResponder() const override;

    // The window the root view is in (nullptr when not on screen).
    Window* window() const;

protected:
    friend class NavigationController;
    // The children that get this controller's appearance calls: by default those whose view is
    // in this controller's view tree.
    virtual std::vector<ViewControllerPtr> appearanceForwardingChildren() const;

private:
    void dismissPresented(bool animated, std::function<void()> completion);
    Rect presentedFrame(const ViewControllerPtr& vc, const Rect& container) const;
    ViewPtr m_view;
    std::string m_title;
    NavigationItem m_navigationItem;
    std::vector<ViewControllerPtr> m_children;
    ViewController* m_parent = nullptr;
    ViewController* m_presenting = nullptr;
    ViewControllerPtr m_presented;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    Appearance m_appearance = Appearance::Disappeared;
    std::vector<ViewControllerPtr> m_appearanceChildren;
    // Custom presentations and dismissals in progress, each kept until its animator completes
    // it: a dismissal that starts while the presentation still runs must not free the
    // presentation's context under its animator.
    std::vector<std::shared_ptr<TransitionContext>> m_transitions;
    void endTransition(TransitionContext* context);
    bool m_presenterCovered = false; // the presenting view was hidden under a full-screen presentation
};

} // namespace platform::ui
