#pragma once
// Base of the navigation steps. A router keeps the step after it (`nextRouter`), checks
// free storage before a step that creates a project, and shows the storage alert.
//
// Given a `RouterInfo`, the base step instantiates the named scene and shows it on the
// presenting screen's navigation stack; any other record does nothing. Subclasses replace
// the step.

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerAnimatedTransitioning.h"
#include "routing/RouterProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class Router;
using RouterPtr = std::shared_ptr<Router>;

class Router : public RouterProtocol,
               public platform::ui::NavigationControllerDelegate,
               public std::enable_shared_from_this<Router> {
public:
    // Free bytes a new project needs (200 MiB); exactly this much passes.
    static constexpr std::uint64_t kRequiredFreeBytes = 209715200ULL;
    static constexpr const char* kStorageAlertTitle = "iPhone Storage Full";
    static constexpr const char* kStorageAlertMessage =
        "You do not have enough storage to create a new project.";

    explicit Router(RouterProtocolPtr next = nullptr);
    ~Router() override;
    static RouterPtr initWithNext(RouterProtocolPtr next) {
        return std::make_shared<Router>(std::move(next));
    }

    // The class name the dealloc log line names.
    virtual std::string className() const { return "Router"; }

    RouterProtocolPtr nextRouter;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    // YES when the volume of Documents has at least 200 MiB free.
    bool checkAvailability() const;
    // The "iPhone Storage Full" alert, presented animated on `vc`.
    void showMemoryAlert(const platform::ui::ViewControllerPtr& vc) const;

    // The platform's default transitions (nullptr) for presented and dismissed screens and
    // for pushes and pops.
    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;
    virtual std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(const platform::ui::ViewControllerPtr& presented,
                                              const platform::ui::ViewControllerPtr& presenting,
                                              const platform::ui::ViewControllerPtr& source);
    virtual std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(const platform::ui::ViewControllerPtr& dismissed);

    // Shows `vc` from `presenting` the way a storyboard "show" does: pushed on the
    // presenting screen's navigation stack, else presented modally over it.
    static void showViewControllerFrom(const platform::ui::ViewControllerPtr& presenting,
                                       const platform::ui::ViewControllerPtr& vc);

    // True on the pad idiom, when the device answers the idiom question (else a phone).
    static bool isPadIdiom();
    // The scene of `storyboard` for this device: `padScene` on a pad, else `phoneScene`.
    static platform::ui::ViewControllerPtr
    sceneForIdiom(const std::string& storyboard, const std::string& phoneScene, const std::string& padScene);

protected:
    // Subclasses pass their own class name so the dealloc line names the right class
    // (the base destructor cannot ask a virtual).
    Router(RouterProtocolPtr next, std::string deallocName);

private:
    std::string m_deallocName;
};

} // namespace tintora
