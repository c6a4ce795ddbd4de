/*
 * Lays out a card of device and app details and renders it to an image. loadView builds the view
 * tree with the value labels still empty. getDeviceSpecificationImage makes sure that tree exists,
 * fills the labels and takes the snapshot. The values are read again on each call, so the image
 * shows the state at that moment.
 */
#include "app/DeviceSpecifcationViewController.h"

#include "app/Rateus.h"
#include "device/AppInfo.h"
#include "device/DeviceDetector.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;

namespace {
// Row n starts at 100 + 30n, so the six rows run from 100 to 280.
constexpr double kCardRowTop = 100;
constexpr double kCardRowHeight = 30;
constexpr double kCardCaptionWidth = 92;
const Color kCardInk = Color::fromBytes(0x38, 0x38, 0x38);
const Color kCardCaption = Color::fromBytes(0x8A, 0x8A, 0x94);
} // namespace

std::string DeviceSpecifcationViewController::bundleLine(const std::string& bundleIdentifier,
                                                         const std::string& storeIdentifier) {
    return bundleIdentifier + "  ||  " + storeIdentifier;
}

// The root only holds the card. The card view and the value labels are kept as members, because
// they are filled and rendered after loading.
void DeviceSpecifcationViewController::loadView() {
    auto root = View::create(Rect(0, 0, kCardWidth, kCardHeight));
    viewDeviceSpecView = View::create(Rect(0, 0, kCardWidth, kCardHeight));
    viewDeviceSpecView->setBackgroundColor(Color::fromBytes(0xF6, 0xF4, 0xF1));
    viewDeviceSpecView->accessibilityIdentifier = "viewDeviceSpecView";
    root->addSubview(viewDeviceSpecView);

    auto icon = std::make_shared<ImageView>(Rect(20, 20, 60, 60));
    icon->setImage(NamedImages::imageNamed("launch-img", platform::foundation::Bundle::main()));
    icon->contentMode = ContentMode::ScaleAspectFill;
    icon->setClipsToBounds(true);
    icon->setCornerRadius(14);
    viewDeviceSpecView->addSubview(icon);

    // The icon ends at x 80, so the text starts 14 points after it. The width of 210 ends it at
    // 304, 16 points short of the card's edge.
    lblAppTitle = Label::create("", Rect(94, 26, kCardWidth - 110, 26));
    lblAppTitle->setFont(Font::boldSystemFont(18));
    lblAppTitle->setTextColor(kCardInk);
    viewDeviceSpecView->addSubview(lblAppTitle);
    auto subtitle = Label::create("Device details for our support team", Rect(94, 52, kCardWidth - 110, 20));
    subtitle->setFont(Font::systemFont(12));
    subtitle->setTextColor(kCardCaption);
    viewDeviceSpecView->addSubview(subtitle);

    // Adds a grey caption with a bold value beside it and returns the value label, which the
    // caller keeps for filling later. The value starts at 20 + 92 = 112 and is 320 - 40 - 92 = 188
    // wide, which leaves 20 points free on the right.
    auto row = [&](int index, const std::string& caption) {
        double y = kCardRowTop + index * kCardRowHeight;
        auto c = Label::create(caption, Rect(20, y, kCardCaptionWidth, kCardRowHeight));
        c->setFont(Font::systemFont(13));
        c->setTextColor(kCardCaption);
        viewDeviceSpecView->addSubview(c);
        auto v = Label::create(
            "", Rect(20 + kCardCaptionWidth, y, kCardWidth - 40 - kCardCaptionWidth, kCardRowHeight));
        v->setFont(Font::boldSystemFont(13));
        v->setTextColor(kCardInk);
        viewDeviceSpecView->addSubview(v);
        return v;
    };
    lblAppVersion = row(0, "Version");
    lblDeviceModel = row(1, "Device");
    lblIOSVersion = row(2, "System");
    lblPrefferedLanguage = row(3, "Language");
    lblCountry = row(4, "Region");
    lblBundleId = row(5, "App");
    // Smaller than the other values, since this row fits two identifiers and their separator into
    // the same 188 points.
    lblBundleId->setFont(Font::systemFont(11));

    // Sits 14 points below the last row: it starts at 294 and ends at 322, inside the card's
    // height of 332. Another row needs a taller card.
    lblReviewStatus =
        Label::create(kReviewStatusText, Rect(20, kCardRowTop + 6 * kCardRowHeight + 14, 200, 28));
    lblReviewStatus->setFont(Font::boldSystemFont(12));
    lblReviewStatus->setTextColor(Color::white());
    lblReviewStatus->setTextAlignment(TextAlignment::Center);
    lblReviewStatus->setBackgroundColor(Color::fromBytes(0x2E, 0xA0, 0x5C));
    // Half the height of 28, which gives the badge round ends.
    lblReviewStatus->setCornerRadius(14);
    lblReviewStatus->setClipsToBounds(true);
    lblReviewStatus->accessibilityIdentifier = "lblReviewStatus";
    viewDeviceSpecView->addSubview(lblReviewStatus);
    setView(root);
}

platform::graphics::ImagePtr DeviceSpecifcationViewController::getDeviceSpecificationImage() {
    // The labels are null until loadView has run, so this must come before the first setText.
    loadViewIfNeeded();
    AppInfo info;
    auto& bundle = platform::foundation::Bundle::main();
    // A missing name or version becomes an empty string, and the card is still rendered.
    lblAppTitle->setText("Support for " + info.stringValueForKey(AppInfoKeyDisplayName).value_or(""));
    lblAppVersion->setText(info.stringValueForKey(AppInfoKeyShortVersion).value_or(""));
    lblDeviceModel->setText(DeviceDetector::getDevicePlatformString());
    lblIOSVersion->setText(Device::current().systemVersion());
    lblPrefferedLanguage->setText(platform::foundation::Locale::preferredLanguages().front());
    lblCountry->setText(platform::foundation::Locale::currentLocaleIdentifier());
    // The badge shows only once the flag under this key is stored as true; a key that was never
    // written reads as false.
    lblReviewStatus->setHidden(
        !platform::foundation::UserDefaults::standard().boolForKey(Rateus::kIsRatedKey));
    lblBundleId->setText(
        bundleLine(bundle.bundleIdentifier(), platform::services::BuildSettings::shared().string(
                                                  platform::services::BuildSettings::kStoreAppIdentifier)));
    // Renders the card view, not the controller's root view, so the image has the card's size
    // whatever happens to the root.
    return viewDeviceSpecView ? imageFromView(*viewDeviceSpecView) : nullptr;
}

platform::graphics::ImagePtr DeviceSpecifcationViewController::imageFromView(View& view) {
    // The main screen's scale, as a bitmap context opened with scale 0 takes it.
    return view.snapshotImage(DeviceProfile::current().scale);
}

} // namespace tintora
