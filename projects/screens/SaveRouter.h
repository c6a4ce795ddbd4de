#pragma once
// Ends a visit to a project editor: stores the rendered image ("media") as the active
// project's thumbnail and project image, sends the step's event and pops the editor back to
// the home screen. Back mode (`isBack`) leaves with the zoom transition; save mode with the
// inverted slide and opens the home screen's detail view for the image.
//
// Made with `std::make_shared<SaveRouter>()`, used once; it stays the navigation controller's
// delegate until another router takes the slot.

#include "routing/Router.h"

#include "platform/graphics/Image.h"

#include <memory>

namespace tintora {

class ProjectsHomeScreen;

class SaveRouter : public Router {
public:
    SaveRouter();
    std::string className() const override { return "SaveRouter"; }

    bool isBack() const { return m_isBack; }
    void setIsBack(bool isBack) { m_isBack = isBack; }

    void routingViewController(const platform::ui::ViewControllerPtr& from,
                               const vrnkit::VRObjectPtr& info) override;

    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;

    // Thumbnail always; in back mode a photo-edit or collage project only replaces its cached
    // project image (those editors wrote the file themselves), otherwise the project image file
    // is written too. A picture the project already holds (its editor saved it) is not written
    // again. Nothing without an image or an active project, nor when the project's last save
    // failed.
    void storeImage(const platform::graphics::ImagePtr& image) const;

    // The last home screen on `vc`'s navigation stack, or null.
    static std::shared_ptr<ProjectsHomeScreen> homeScreenOf(const platform::ui::ViewControllerPtr& vc);

protected:
    SaveRouter(std::string deallocName);

private:
    bool m_isBack = false;
};

} // namespace tintora
