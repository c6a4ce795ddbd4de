#pragma once
// A stack of screens. The top screen's view fills the navigation controller's view; pushes
// and pops slide (or run the delegate's animator) on the run loop clock, with the
// appearance calls of both screens around the transition. The stack changes at once; the
// views change when the transition ends. A new operation during a running transition first
// ends that transition.

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class Label;
class Tween;

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(const ViewControllerPtr& root);
    static std::shared_ptr<NavigationController> create(const ViewControllerPtr& root = nullptr);
    std::string className() const override { return "UINavigationController"; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return m_stack; }
    void setViewControllers(const std::vector<ViewControllerPtr>& vcs, bool animated = false);
    ViewControllerPtr topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or the screen presented modally over the navigation controller.
    ViewControllerPtr visibleViewController() const;

    void pushViewController(const ViewControllerPtr& vc, bool animated);
    // Calls `completion` when the push transition has ended.
    void pushViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion);
    ViewControllerPtr popViewController(bool animated);
    std::vector<ViewControllerPtr> popToRootViewController(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& vc, bool animated);

    std::weak_ptr<NavigationControllerDelegate> delegate;

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    ViewPtr navigationBar();
    static constexpr double kBarHeight = 44;
    // How the bar looks. With large titles the bar is taller by kLargeTitleHeight and shows the
    // title large and left-aligned under its row of buttons (the small title is then hidden);
    // unset colours keep the standard ones.
    struct BarAppearance {
        bool prefersLargeTitles = false;
        std::optional<Color> titleColor, largeTitleColor, barTintColor;
    };
    static constexpr double kLargeTitleHeight = 52;
    const BarAppearance& barAppearance() const { return m_appearance; }
    void setBarAppearance(const BarAppearance& appearance);
    // Seconds of the standard slide.
    static constexpr double kTransitionDuration = 0.35;
    bool isTransitioning() const { return m_transition != nullptr; }

    void loadView() override;

protected:
    std::vector<ViewControllerPtr> appearanceForwardingChildren() const override;

private:
    struct Transition;
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, NavigationOperation op,
                    bool animated, std::vector<ViewControllerPtr> leaving, std::function<void()> completion);
    void finishTransition(bool completed);
    void finishRunningTransition();
    void installTopView();
    void updateBar();
    Rect contentFrame() const;

    std::vector<ViewControllerPtr> m_stack;
    bool m_barHidden = false;
    ViewPtr m_bar;
    std::shared_ptr<Label> m_largeTitle;
    BarAppearance m_appearance;
    std::vector<ViewPtr> m_barItems; // the top screen's bar items on show
    std::shared_ptr<Transition> m_transition;
};

} // namespace platform::ui
