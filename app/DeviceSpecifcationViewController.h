#pragma once
// The device card attached to every feedback mail: the app's name and version, the device
// model, the system version, the preferred language, the locale, whether the user has been
// to the store's review page, and the bundle and store identifiers. The card is rendered
// from `viewDeviceSpecView` at the screen's scale.

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace tintora {

class DeviceSpecifcationViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kNibName = "DeviceSpecifcationViewController";
    // The card's size in points: the image is this times the screen's scale.
    static constexpr double kCardWidth = 320;
    static constexpr double kCardHeight = 332;
    static constexpr const char* kReviewStatusText = "\xE2\x98\x85  Visited the review page";

    std::string className() const override { return "DeviceSpecifcationViewController"; }
    void loadView() override;

    // Fills the labels, then renders the card; nullptr when nothing could be rendered.
    platform::graphics::ImagePtr getDeviceSpecificationImage();
    // An image of the view's bounds at the screen's scale; nullptr for an empty view.
    static platform::graphics::ImagePtr imageFromView(platform::ui::View& view);

    // The bundle line: identifier and store identifier with two blanks each side of "||".
    static std::string bundleLine(const std::string& bundleIdentifier, const std::string& storeIdentifier);

    std::shared_ptr<platform::ui::View> viewDeviceSpecView;
    std::shared_ptr<platform::ui::Label> lblAppTitle, lblAppVersion, lblDeviceModel, lblIOSVersion,
        lblPrefferedLanguage, lblCountry, lblReviewStatus, lblBundleId;
};

} // namespace tintora
