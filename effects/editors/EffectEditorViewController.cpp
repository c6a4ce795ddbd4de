#include "effects/editors/EffectEditorViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace tintora {

namespace ui = platform::ui;

void EffectEditorViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    m_imageView = ui::make<ui::ImageView>();
    m_imageView->contentMode = ui::ContentMode::ScaleAspectFit;
    m_imageView->setImage(displayedImage());
    root->addSubview(m_imageView);
    auto back = ui::Button::create();
    back->setTitle("Back");
    back->accessibilityIdentifier = "btnBackPressed";
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    back->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<EffectEditorViewController>(weakSelf.lock()))
                self->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    m_backButton = back;
    root->addSubview(back);
}

void EffectEditorViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    auto insets = safeAreaInsets();
    if (m_backButton) m_backButton->setFrame({{12, insets.top + 4}, {64, 36}});
    if (m_imageView)
        m_imageView->setFrame(
            {{0, insets.top + 44}, {b.size.width, b.size.height - insets.top - 44 - insets.bottom}});
}

void EffectEditorViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
