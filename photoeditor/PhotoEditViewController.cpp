#include "photoeditor/PhotoEditViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "projects/ProjectManager.h"

namespace tintora {

namespace ui = platform::ui;

void PhotoEditViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    m_imageView = ui::make<ui::ImageView>();
    m_imageView->contentMode = ui::ContentMode::ScaleAspectFit;
    if (auto project = ProjectManager::shared().activeProject())
        m_imageView->setImage(project->originalImage());
    root->addSubview(m_imageView);
    auto back = ui::Button::create();
    back->setTitle("Back");
    back->accessibilityIdentifier = "btnBackPressed";
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    back->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<PhotoEditViewController>(weakSelf.lock()))
                self->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    m_backButton = back;
    root->addSubview(back);
}

void PhotoEditViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    auto insets = safeAreaInsets();
    m_backButton->setFrame({{12, insets.top + 4}, {64, 36}});
    m_imageView->setFrame(
        {{0, insets.top + 44}, {b.size.width, b.size.height - insets.top - 44 - insets.bottom}});
}

void PhotoEditViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
