#pragma once
// Where one native ad goes and from which unit: the controller its loader presents from,
// the ad view that will show it and the unit (the public test unit in test builds).

#include "platform/services/screens/NativeAdView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class VRNNativeAdvanceAd {
public:
    using AdViewFactory = std::function<std::shared_ptr<platform::services::NativeAdView>()>;

    static std::shared_ptr<VRNNativeAdvanceAd>
    iniWithParentVC(const std::shared_ptr<platform::ui::ViewController>& parent,
                    const std::string& adViewNibName);
    static std::shared_ptr<VRNNativeAdvanceAd>
    iniWithParentVC(const std::shared_ptr<platform::ui::ViewController>& parent);

    // The first view of the named ad-view nib; a new empty ad view when there is no name or
    // the nib gives nothing.
    static std::shared_ptr<platform::services::NativeAdView> getNAdViewForNibName(const std::string& nibName);
    // Screens that lay out their own ad card register it under a nib name.
    static void registerAdViewNib(const std::string& nibName, AdViewFactory factory);

    std::weak_ptr<platform::ui::ViewController> vcParent;
    std::shared_ptr<platform::services::NativeAdView> nativeAdView;
    std::string strNAdID;
};

} // namespace tintora
