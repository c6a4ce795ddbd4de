#pragma once
// What the effect editors share until their canvases arrive: a dark screen showing the
// photo they were opened with, and a back control ("btnBackPressed") that pops them.

#include "platform/graphics/Image.h"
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
    std::shared_ptr<platform::ui::View> m_backButton;
};

} // namespace tintora
