#pragma once
// The plain effect-editor screen: the photo it was opened with on the editors' dark
// background, under the editors' back button ("btnBackPressed"), which pops it. It holds no
// edits, so going back asks nothing. A screen derives from it by answering `displayedImage`.

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace tintora {

class EffectEditorViewController : public platform::ui::ViewController {
public:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void btnBackPressed();

    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView; }

protected:
    // The photo the screen shows.
    virtual platform::graphics::ImagePtr displayedImage() const = 0;

private:
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Button> m_backButton;
};

} // namespace tintora
