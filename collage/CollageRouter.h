#pragma once
// Opens the collage editor. With an "index" in the routing info (from the collage start
// screen) it starts a new collage project with the layout at that strip position; without
// one it resumes the active collage project: it loads the saved photos from the photo
// library at 1024 pixels (a photo the library no longer has, or that does not arrive in
// time, is shown as "debut-light" and the user is told once), restores the document and
// pushes the editor. As the navigation delegate it gives the gallery's zoom animator.

#include "routing/Router.h"

#include "platform/graphics/Image.h"

#include <memory>
#include <vector>

namespace tintora {

class COLImageProperty;

class CollageRouter : public Router {
public:
    static constexpr const char* kMissingImageName = "debut-light";
    static constexpr const char* kMissingTitle = "Media Error!";
    static constexpr const char* kMissingMessage =
        "Some media are missing from library.\nThis project will be continued without those.";
    static constexpr const char* kMissingAction = "Got it!";
    static constexpr const char* kProgressText = "Please wait...";
    // A photo that has not arrived after this long (virtual clock) counts as missing.
    static constexpr double kResumeRequestTimeout = 30;
    static constexpr double kResumeImageSide = 1024;

    CollageRouter() : Router(nullptr, "CollageRouter") {}
    std::string className() const override { return "CollageRouter"; }

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;

private:
    void startNewProject(const platform::ui::ViewControllerPtr& presenting, const vrnkit::VRObjectPtr& info);
    void resumeProject(const platform::ui::ViewControllerPtr& presenting, const vrnkit::VRObjectPtr& info);
};

} // namespace tintora
