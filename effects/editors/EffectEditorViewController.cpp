/*
 * Shows one photo under a back button, with no editing of its own. Loading the view builds both
 * subviews and asks the derived class for the photo; each layout pass then places them from the
 * current bounds and safe area.
 */
#include "effects/editors/EffectEditorViewController.h"

#include "effects/editors/EffectEditorKit.h"
#include "platform/ui/NavigationController.h"

namespace tintora {

namespace ui = platform::ui;

void EffectEditorViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(EffectEditorKit::backgroundColor());
    m_imageView = ui::make<ui::ImageView>();
    m_imageView->contentMode = ui::ContentMode::ScaleAspectFit;
    // The photo is asked for once, here, so a derived class must have it ready before the view
    // loads.
    m_imageView->setImage(displayedImage());
    root->addSubview(m_imageView);
    // The button belongs to this screen, so a strong capture would form a cycle and keep the
    // screen alive.
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    m_backButton = EffectEditorKit::iconButton("btnBackPressed", "ee_back", [weakSelf] {
        if (auto self = std::dynamic_pointer_cast<EffectEditorViewController>(weakSelf.lock()))
            self->btnBackPressed();
    });
    root->addSubview(m_backButton);
}

void EffectEditorViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const auto b = view()->bounds();
    const auto insets = safeAreaInsets();
    constexpr double kBar = EffectEditorKit::TopBar::kHeight, kSide = EffectEditorKit::TopBar::kIconSide;
    if (m_backButton) m_backButton->setFrame({{8, insets.top + (kBar - kSide) / 2}, {kSide, kSide}});
    // The photo fills what the bar and insets leave: a height of 800 with insets 47 and 34 gives
    // 671. The clamp prevents a negative height in very small bounds.
    if (m_imageView)
        m_imageView->setFrame(
            {{0, insets.top + kBar},
             {b.size.width, std::max(0.0, b.size.height - insets.top - kBar - insets.bottom)}});
}

void EffectEditorViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
