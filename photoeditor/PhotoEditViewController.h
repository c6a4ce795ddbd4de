#pragma once
// The photo editor. It works on the active project; for now it shows the project's photo
// and a back control, and its tools join it later.

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace tintora {

class PhotoEditViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "PEMain";
    static constexpr const char* kSceneIdentifier = "PhotoEditViewController";
    static constexpr const char* kSceneIdentifierPad = "PhotoEditViewControlleriPad";
    std::string className() const override { return "PhotoEditViewController"; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void btnBackPressed();

    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView; }

private:
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::View> m_backButton;
};

} // namespace tintora
