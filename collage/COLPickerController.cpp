#include "collage/COLPickerController.h"

#include "engagement/EventTracker.h"
#include "platform/ui/NavigationController.h"
#include "routing/DeviceDetector.h"
#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;

namespace {
constexpr double kColTopBarHeight = 44;
} // namespace

double COLPickerController::topBarInset() const {
    return DeviceDetector::hasNotch() ? 44 : 0;
}

void COLPickerController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::black());
    viewTopBar = ui::View::create();
    viewTopBar->setBackgroundColor(platform::graphics::Color::white());
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    root->addSubview(viewTopBar);
    lblTitle = ui::Label::create("Collage");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(17));
    lblTitle->setTextAlignment(ui::TextAlignment::Center);
    lblTitle->accessibilityIdentifier = "lblTitle";
    viewTopBar->addSubview(lblTitle);
    // The layout list's place; the list joins it with the collage editor.
    viewColContainer = ui::View::create();
    viewColContainer->accessibilityIdentifier = "viewColContainer";
    root->addSubview(viewColContainer);
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    auto self = [weakSelf] { return std::dynamic_pointer_cast<COLPickerController>(weakSelf.lock()); };
    m_backButton = ui::Button::create();
    m_backButton->setTitle("Back");
    m_backButton->setTitleColor(platform::graphics::Color::black());
    m_backButton->accessibilityIdentifier = "btnBackPressed";
    m_backButton->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->btnBackPressed();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(m_backButton);
    m_startButton = ui::Button::create();
    m_startButton->setTitle("Create Collage");
    m_startButton->setTitleColor(platform::graphics::Color::fromBytes(236, 0, 140));
    m_startButton->accessibilityIdentifier = "btnStartCollagePressed";
    m_startButton->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->btnStartCollagePressed();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(m_startButton);
    embedPicker();
    EventTracker::tagEvent("PICKER_SCREEN", platform::foundation::Dictionary{{"TYPE", "COLLAGE"}});
}

void COLPickerController::embedPicker() {
    auto self = std::static_pointer_cast<COLPickerController>(shared_from_this());
    pickerController = mediapicker::VRNMediaPickerController::mediaPickerController(
        1, std::static_pointer_cast<mediapicker::VRNMediaPickerControllerDelegate>(self));
    if (!pickerController) return;
    pickerController->setCollageDelegate(std::static_pointer_cast<mediapicker::CollagePickerDelegate>(self));
    pickerController->setIImageLimit(kPickerImageLimit);
    pickerController->setTopBarHeight(viewColContainer->frame().height() + kColTopBarHeight + 84 +
                                      topBarInset());
    pickerController->setImageSize({kPickerImageSide, kPickerImageSide});
    pickerController->setPickerType(1);
    addChildViewController(pickerController);
    pickerController->view()->setFrame(view()->bounds());
    pickerController->view()->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    view()->addSubview(pickerController->view());
    view()->sendSubviewToBack(pickerController->view());
    pickerController->didMoveToParentViewController(this);
}

void COLPickerController::showingLimitationAlert(bool showing) {
    showingAlert = showing;
    auto title = lblTitle;
    ui::View::animateWithDuration(0.3, [title, showing] { title->setAlpha(showing ? 0 : 1); });
}

void COLPickerController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    const double top = topBarInset();
    viewTopBar->setFrame({{0, top}, {b.size.width, kColTopBarHeight}});
    lblTitle->setFrame({{80, 0}, {b.size.width - 160, kColTopBarHeight}});
    viewColContainer->setFrame(
        {{0, top + kColTopBarHeight}, {b.size.width, viewColContainer->frame().height()}});
    m_backButton->setFrame({{12, 4}, {64, 36}});
    m_startButton->setFrame({{b.size.width - 132, 4}, {124, 36}});
}

void COLPickerController::startCollageWithIndex(long index) {
    if (!m_router) return;
    auto info = RoutingInfo::create();
    info->setValue(static_cast<long long>(index), RoutingInfo::kIndex);
    m_router->routingViewController(shared_from_this(), info);
}

void COLPickerController::btnBackPressed() {
    if (pickerController) pickerController->clearSelections();
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace tintora
