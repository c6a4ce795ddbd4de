/*
 * Builds a screen from a list that fills the root view and a top bar lying over it, which the list
 * shows or hides as it scrolls. A close request arrives by notification: the observer registered
 * in viewDidLoad passes it to sectionBtnClosePressed, and btnCrossPressed dismisses the screen.
 */
#include "engagement/VRNMoreAppsVC.h"

#include "engagement/VRNMoreAppsSH.h"
#include "platform/ui/Label.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

void VRNMoreAppsVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::fromBytes(0xF2, 0xF2, 0xF7));
    const Rect bounds = root->bounds();
    collectionView = VRNMoreAppsBaseCV::createList<VRNMoreAppsVCCV>(bounds);
    collectionView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    collectionView->setBackgroundColor(Color::clear());
    collectionView->accessibilityIdentifier = "collectionView";
    root->addSubview(collectionView);
    viewTopBar = ui::View::create(Rect{0, 0, bounds.size.width, 64});
    viewTopBar->setBackgroundColor(Color::white());
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    auto title = ui::Label::create("More Apps", Rect{0, 20, bounds.size.width, 44});
    title->setFont(Font::boldSystemFont(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    // The flexible top margin keeps the title at the bar's bottom: when setTopBar makes the bar 88
    // high, the title moves from y 20 to y 44.
    title->autoresizingMask = ui::FlexibleWidth | ui::FlexibleTopMargin;
    viewTopBar->addSubview(title);
    // Added after the list so that it is drawn above it.
    root->addSubview(viewTopBar);
    collectionView->setTopBar(viewTopBar);
    // Captured weakly so that the registration does not keep the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    m_closeToken = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        VRNMoreAppsSH::kSectionBtnClosePressedNotification, nullptr,
        [weak](const platform::foundation::Notification&) {
            if (auto self = std::static_pointer_cast<VRNMoreAppsVC>(weak.lock()))
                self->sectionBtnClosePressed();
        });
}

void VRNMoreAppsVC::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    m_closeToken.reset();
}

void VRNMoreAppsVC::sectionBtnClosePressed() {
    btnCrossPressed();
}

void VRNMoreAppsVC::btnCrossPressed() {
    // A notification that reaches a screen nobody presented is ignored.
    if (presentingViewController()) dismissViewController(true);
}

} // namespace tintora
