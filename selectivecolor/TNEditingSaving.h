#pragma once
// Storing the selective-colour edit: Save and Back capture the canvas and hand the image to
// their router (the project's edited file is written alongside), and the app's background
// save stores the canvas without leaving, until Back has left. Without its photo the canvas
// holds nothing of the user's: Save says so and Back just leaves, so nothing overwrites the
// project's files.
//
// The editor owns this; it reads the canvas and the compare view (`TNEditingOutlets`) and
// answers the rest through `Hooks`. Main thread only.

#include "selectivecolor/TNEditingOutlets.h"

#include "projects/services/Project.h"
#include "routing/RouterProtocol.h"
#include "ui/StandardAlerts.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tintora {

class TNEditingSaving {
public:
    struct Hooks {
        std::function<bool()> hasPhoto;
        std::function<std::shared_ptr<Project>()> project;
        // The screen that presents the alert and leaves through the routers.
        std::function<platform::ui::ViewControllerPtr()> screen;
        std::function<RouterProtocolPtr()> saveRouter;
        std::function<RouterProtocolPtr()> backRouter;
    };

    TNEditingSaving(std::weak_ptr<TNEditingOutlets> outlets, Hooks hooks)
        : m_outlets(std::move(outlets)), m_hooks(std::move(hooks)) {}

    // Leaving whose project could not be saved (its files could not be written).
    static constexpr const char* kBackSaveFailedTitle = StandardAlerts::kBackSaveFailedTitle;
    static constexpr const char* kBackSaveFailedMessage = StandardAlerts::kBackSaveFailedMessage;

    void save();
    void back();
    // Stores the result, thumbnail and picture, then hands the image to `router`: only once
    // they are stored, unless `handOnUnsaved` (leaving goes on whatever the save did). False
    // when the project could not be saved (it stays as last saved).
    bool updateProjectPropertiesWithEditedImage(const platform::graphics::ImagePtr& image,
                                                const RouterProtocolPtr& router, bool handOnUnsaved = false);
    void beforeBackgroundSave();

private:
    std::weak_ptr<TNEditingOutlets> m_outlets;
    Hooks m_hooks;
    // Back has left: what the canvas shows is either stored or was refused, and the editor
    // may still be the background-save delegate while it goes.
    bool m_left = false;
};

} // namespace tintora
