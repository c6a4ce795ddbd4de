#pragma once
// The delegate of one sticker container on the photo editor's canvas: a tap shows the
// sticker's values in the sticker panel (switching the editor to the sticker tool), and
// the delete button removes the sticker from the store and the project and selects the
// sticker placed most recently among the rest.

#include "content/ArtworkModel.h"
#include "content/ArtworksPanel.h"
#include "ui/ResizeableContainerViewDelegate.h"

#include <memory>
#include <string>

namespace tintora {

// What a sticker container needs of the screen that hosts it.
class ArtworksEditorHost {
public:
    virtual ~ArtworksEditorHost() = default;
    virtual std::shared_ptr<ArtworksPanel> getArtworksPanel() const = 0;
    // Whether the panel area shows the sticker panel now.
    virtual bool isStickerPanelActive() const = 0;
    virtual void selectedEditingTool(const std::string& title) = 0;
    // Marks the tool bar's item of that title selected (without running the tool).
    virtual void selectToolBarItemOfTitle(const std::string& title) = 0;
    // A stored sticker left the canvas: the host drops its record from the project.
    virtual void artworkRemoved(const ArtworkModelPtr& model) = 0;
};

class ArtworksCViewDelegateImpl : public ResizeableContainerViewDelegate {
public:
    static std::shared_ptr<ArtworksCViewDelegateImpl>
    initWithViewController(const std::shared_ptr<ArtworksEditorHost>& host);
    void singleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void doubleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void removeResizeableContainer(ResizeableContainerView& container) override;
    // Shows the active sticker's opacity and colour in the panel.
    void updatePanels();

private:
    std::weak_ptr<ArtworksEditorHost> m_host;
};

} // namespace tintora
