#pragma once
// The crop and ratio screen. It is given the photo to crop (`setMedia`) and the router to
// call when done (`setRouter`, held strongly); Skip passes the photo on unchanged, Done
// passes on the cropped photo (for now the whole frame: the crop tools join later). Either
// way the router is called from this screen with {"media": photo}.

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "routing/RouterProtocol.h"

#include <memory>

namespace tintora {

class CropViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "DZMain";
    static constexpr const char* kSceneIdentifier = "CropViewController";
    static constexpr const char* kSceneIdentifierPad = "CropViewControlleriPad";
    std::string className() const override { return "CropViewController"; }

    void setMedia(const platform::graphics::ImagePtr& image);
    platform::graphics::ImagePtr media() const { return m_media; }
    void setRouter(RouterProtocolPtr router) { m_router = std::move(router); }
    RouterProtocolPtr router() const { return m_router; }
    // The router that answers this screen's transition questions (not owned).
    std::weak_ptr<void> transitioningDelegate;

    void btnSkipPressed();
    void btnDonePressed();
    void btnBackPressed();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // The photo Done passes on: the current crop of the photo.
    platform::graphics::ImagePtr croppedImage() const;

private:
    void passOn(const platform::graphics::ImagePtr& image);
    std::shared_ptr<platform::ui::Button> makeButton(const std::string& title, const std::string& action,
                                                     void (CropViewController::*handler)());

    platform::graphics::ImagePtr m_media;
    RouterProtocolPtr m_router;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_skipButton;
    std::shared_ptr<platform::ui::Button> m_doneButton;
};

} // namespace tintora
