#pragma once
// The delegate of one sticker container on the photo editor's canvas: a tap selects the
// sticker and opens the sticker panel for it, a delete removes it from the store and the
// project, and a finished move keeps the panel in step.

#include "content/ArtworkModel.h"
#include "ui/ResizeableContainerViewDelegate.h"

#include <memory>
#include <string>

namespace tintora {

// What a sticker container needs of the screen that hosts it.
class ArtworksEditorHost {
public:
    virtual ~ArtworksEditorHost() = default;
    virtual void selectedEditingTool(const std::string& title) = 0;
    // The sticker panel shows this sticker's opacity and colour and enables its tools.
    virtual void showArtworkInPanel(const ArtworkModelPtr& model) = 0;
    virtual void enableCanvasScrolling(bool enable) = 0;
    // The sticker left the canvas: the host drops it from its project.
    virtual void artworkRemoved(const ArtworkModelPtr& model) = 0;
};

class ArtworksCViewDelegateImpl : public ResizeableContainerViewDelegate {
public:
    static std::shared_ptr<ArtworksCViewDelegateImpl>
    initWithViewController(const std::shared_ptr<ArtworksEditorHost>& host);
    void singleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void doubleTapOnResizeableContainer(ResizeableContainerView& container) override;
    void removeResizeableContainer(ResizeableContainerView& container) override;

private:
    std::weak_ptr<ArtworksEditorHost> m_host;
};

} // namespace tintora
