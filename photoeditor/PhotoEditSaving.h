#pragma once
// Storing the photo editor's work: the final picture (the chain's edited photo under the
// overlays at the 2048 box), Save with its post-save sheet, Back, and the background save
// when the app leaves the foreground. A project whose filter look has not arrived yet is
// never saved with an older picture in silence: Save asks, Back and the background save
// keep the project's previous picture. A Save whose store write fails says so and leaves the
// editor as it is; Back leaves all the same and says the project is kept as it was last
// saved. Once Back has left, the project is no longer the active one.
//
// The editor owns this and answers it through `Hooks`. Main thread only.

#include "routing/RouterProtocol.h"
#include "ui/StandardAlerts.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tintora {

class PhotoEditorProject;
class PhotoFilterView;
class VRZoomableImageView;

class PhotoEditSaving : public std::enable_shared_from_this<PhotoEditSaving> {
public:
    static constexpr double kRenderBox = 2048;
    // Save while the project's filter look has not arrived from the content server.
    static constexpr const char* kMissingLookTitle = "The filter of this project has not loaded yet.";
    static constexpr const char* kMissingLookMessage =
        "Its look could not be fetched. Try again, save the picture without the look, or cancel.";
    static constexpr const char* kMissingLookRetry = "Try Again";
    static constexpr const char* kMissingLookSaveWithout = "Save Without the Look";
    // Save whose picture could not be made from the canvas.
    static constexpr const char* kRenderFailedTitle = "The picture could not be made.";
    static constexpr const char* kRenderFailedMessage = "Nothing was saved. Your edits are still here.";
    // Save whose store write failed.
    static constexpr const char* kSaveFailedTitle = StandardAlerts::kSaveFailedTitle;
    static constexpr const char* kSaveFailedMessage = StandardAlerts::kSaveFailedMessage;
    // Back whose store write failed: the editor is left all the same.
    static constexpr const char* kBackSaveFailedTitle = StandardAlerts::kBackSaveFailedTitle;
    static constexpr const char* kBackSaveFailedMessage = StandardAlerts::kBackSaveFailedMessage;

    struct Hooks {
        std::function<std::shared_ptr<PhotoEditorProject>()> project;
        std::function<std::shared_ptr<PhotoFilterView>()> filterView;
        std::function<std::shared_ptr<VRZoomableImageView>()> canvas;
        // The chain's edited photo with the editor's current values.
        std::function<platform::graphics::ImagePtr()> editedImage;
        // The tools' records (curves, lens blur, vignette) into the project.
        std::function<void()> storeToolRecords;
        // No text item or sticker stays selected.
        std::function<void()> deselectOverlays;
        // The editor is left: the text and sticker stores are emptied.
        std::function<void()> leftEditing;
        std::function<void(const platform::graphics::ImagePtr&)> setTransitionImage;
        // The screen that presents the alerts and the way out.
        std::function<platform::ui::ViewControllerPtr()> screen;
        std::function<RouterProtocolPtr()> saveRouter;
        std::function<RouterProtocolPtr()> backRouter;
    };

    explicit PhotoEditSaving(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // While a restored look is still missing, the project's previous picture stands in,
    // unless `evenWithoutLook`.
    platform::graphics::ImagePtr renderFinalPicture(bool showOnCanvas, bool evenWithoutLook = false);
    void saveWithBack(bool isBack);
    void beforeBackgroundSave();

private:
    // Save proper: render, store the project, then the post-save sheet.
    void storeAndPresentSave(bool withoutLook);
    void showMissingLookAlert();
    // `noPicture`: the canvas gave no picture to save.
    void showSaveFailedAlert(bool noPicture = false);
    bool lookPending() const;

    Hooks m_hooks;
    // Save or Back has stored the project and emptied the canvas's overlays: a later
    // background save has nothing to add and would only write the emptied canvas.
    bool m_exitStored = false;
};

} // namespace tintora
