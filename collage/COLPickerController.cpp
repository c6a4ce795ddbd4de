#include "collage/COLPickerController.h"

#include "platform/ui/NavigationController.h"
#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;

void COLPickerController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    auto self = [weakSelf] { return std::dynamic_pointer_cast<COLPickerController>(weakSelf.lock()); };
    m_backButton = ui::Button::create();
    m_backButton->setTitle("Back");
    m_backButton->accessibilityIdentifier = "btnBackPressed";
    m_backButton->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(m_backButton);
    m_startButton = ui::Button::create();
    m_startButton->setTitle("Create Collage");
    m_startButton->accessibilityIdentifier = "btnStartCollagePressed";
    m_startButton->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->btnStartCollagePressed();
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(m_startButton);
}

void COLPickerController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    auto insets = safeAreaInsets();
    m_backButton->setFrame({{12, insets.top + 4}, {64, 36}});
    m_startButton->setFrame({{(b.size.width - 200) / 2, b.size.height / 2 - 22}, {200, 44}});
}

void COLPickerController::startCollageWithIndex(long index) {
    if (!m_router) return;
    auto info = RoutingInfo::create();
    info->setValue(static_cast<long long>(index), RoutingInfo::kIndex);
    m_router->routingViewController(shared_from_this(), info);
}

void COLPickerController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
