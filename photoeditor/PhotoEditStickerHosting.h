#pragma once
// The photo editor's stickers: the sticker panel, the sticker chooser, placing a chosen
// sticker, recolouring and fading the selected one, and putting the project's stored
// stickers back on the canvas. The project learns of each added and removed sticker; a
// sticker that cannot be kept (no free space) stays on the canvas and the user is told.
//
// The editor owns this host and gives it its parts (`Parts`); every sticker on the canvas
// calls back to the editor (`Parts::artworksHost`).

#include "content/ArtworksCViewDelegateImpl.h"
#include "content/ArtworksController.h"
#include "content/ArtworksPanel.h"
#include "content/VRNArtWorkViewController.h"

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tintora {

class PhotoEditorProject;
class VRZoomableImageView;

class PhotoEditStickerHosting {
public:
    static constexpr const char* kStickerNotStoredTitle = "Sticker not saved";
    static constexpr const char* kStickerNotStoredMessage =
        "There is not enough free space to keep this sticker with your project.";

    struct Parts {
        // Presents the chooser and the alerts.
        std::weak_ptr<platform::ui::ViewController> screen;
        std::weak_ptr<ArtworksEditorHost> artworksHost;
        std::weak_ptr<VRNArtWorkViewControllerDelegate> chooserDelegate;
        std::function<std::shared_ptr<VRZoomableImageView>()> canvas;
        std::function<std::shared_ptr<PhotoEditorProject>()> project;
        // Whether the chooser was shown before (its first showing opens a category).
        bool* chooserShown = nullptr;
    };

    explicit PhotoEditStickerHosting(Parts parts) : m_parts(std::move(parts)) {}

    // Makes the sticker panel inside `container` and sizes the sticker store to the canvas.
    std::shared_ptr<ArtworksPanel> makePanel(platform::ui::View& container,
                                             const std::shared_ptr<ArtworksPanelDelegate>& delegate);

    void artworksOpacityChangedWith(double value);
    void artworksColorChangedWithColorProperty(const std::shared_ptr<ColorProperty>& property);
    void artworkRemoved(const ArtworkModelPtr& model);
    void presentArtWorks();
    void placeArtwork(const VRNArtworkInfoPtr& info);
    // Puts the project's stored stickers back on the canvas (frame, rotation, colour, opacity).
    void restoreArtworks();
    // Tells the user that a sticker could not be kept with the project (no free space).
    void showStickerNotStoredAlert();

private:
    std::shared_ptr<ArtworksCViewDelegateImpl> itemDelegate() const;

    Parts m_parts;
    std::weak_ptr<ArtworksPanel> m_panel;
};

} // namespace tintora
