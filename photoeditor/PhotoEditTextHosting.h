#pragma once
// The photo editor's text items: the text panel, adding an item, restyling, recolouring
// and re-wording the selected one, and putting the project's stored items back on the
// canvas. The project learns of each added and removed item.
//
// The editor owns this host and gives it its parts (`Parts`); every text item on the canvas
// calls back to the editor (`Parts::styleHost`), which passes the text tools on here.

#include "text/StyleCViewDelegateImpl.h"
#include "text/StyleController.h"
#include "text/TextInputViewController.h"
#include "text/TextPanelView.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tintora {

class ImageContainerView;
class PhotoEditorProject;
class VRZoomableImageView;

class PhotoEditTextHosting {
public:
    struct Parts {
        // Presents the text entry screen and the storage alert.
        std::weak_ptr<platform::ui::ViewController> screen;
        std::weak_ptr<StyleEditorHost> styleHost;
        std::weak_ptr<TextInputViewControllerDelegate> inputDelegate;
        std::function<std::shared_ptr<VRZoomableImageView>()> canvas;
        std::function<std::shared_ptr<PhotoEditorProject>()> project;
        // The style index last chosen for the selected item (the editor's record of it).
        std::int64_t* selectedTexture = nullptr;
    };

    explicit PhotoEditTextHosting(Parts parts) : m_parts(std::move(parts)) {}

    // Makes the text panel inside `container` and sizes the text store to the canvas.
    std::shared_ptr<TextPanelView> makePanel(platform::ui::View& container,
                                             const std::shared_ptr<TextPanelViewDelegate>& delegate);

    void updateSelectedTextureWithStyleAtIndex(std::int64_t index, bool requireNewVariation);
    void didSelectColorWithColorProperty(const std::shared_ptr<ColorProperty>& property);
    void selectedTextureColor(const platform::graphics::Color& color,
                              const platform::graphics::Color& inverse, std::int64_t index,
                              const std::string& patternImageName);
    void setOpacityToSelectedTexture(double value);
    void btnNewTextPressedOnStylePanel();
    void setTextPanelProperties();
    void btnKeyboardPressedOnStylePanel();
    void textInputDoneWithTextWithInputText(const std::string& text, std::int64_t alignment,
                                            bool autoLineBreak);
    void styleRemoved(const std::shared_ptr<StyleInfoModel>& model);
    // A selected item still showing the default words leaves the canvas.
    void removeDefaultText();
    // Puts the project's stored text items back on the canvas.
    void restoreStyles();

private:
    std::shared_ptr<ImageContainerView> canvasView() const;
    std::shared_ptr<StyleCViewDelegateImpl> itemDelegate() const;

    Parts m_parts;
    std::weak_ptr<TextPanelView> m_panel;
};

} // namespace tintora
