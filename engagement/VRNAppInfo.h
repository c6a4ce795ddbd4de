#pragma once
// One of the maker's apps, as the promotion lists show it, and how to open it: the
// installed app through its URL scheme, else the store's product sheet (or its web link)
// with a campaign token naming where the user tapped. Fields come from a record dictionary;
// a missing key leaves its field empty.
//
// Records come from remote data, so what they may open is narrowed: a scheme counts only
// when it is a plain app scheme (a letter, then letters, digits, "+", "-" or "."), and never
// http, https, file, a system scheme or this app's own scheme; the store identifier must
// be digits, and the provider token is percent-encoded into the store link.

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class VRNAppInfo : public platform::services::StoreProductSheetDelegate,
                   public std::enable_shared_from_this<VRNAppInfo> {
public:
    static std::shared_ptr<VRNAppInfo> initWithDict(const platform::foundation::Dictionary& dict);
    virtual ~VRNAppInfo() = default;

    virtual void setInfoFrom(const platform::foundation::Dictionary& dict);

    std::string strIconName;
    platform::graphics::ImagePtr imgIcon;
    std::string strAppId;
    std::string strAppName;
    std::string strScheme;
    std::string strAppstoreUrl;
    std::string strRating;
    std::string strDesc;
    std::string strPT;

    // Sends the click event, then opens the installed app, else (online) the product sheet
    // or the store link. `placement` may be absent.
    void openAppWithPlacement(const std::optional<std::string>& placement);
    bool isAppInstalled() const;
    // "<scheme>://"; empty when the scheme is not one the app may open.
    std::string getAppScheme() const;
    static std::string getCampaignTokenForPlacement(const std::string& placement);
    // Empty when the record has no usable store identifier.
    std::string getAppStoreUrlWithPlacement(const std::string& placement) const;
    platform::foundation::Dictionary getProductParameterForPlacement(const std::string& placement) const;
    void setEventForPlacement(const std::optional<std::string>& placement) const;

    void productViewControllerDidFinish(platform::services::StoreProductSheet& sheet) override;

    static bool isPlainAppScheme(const std::string& scheme);
    static bool isStoreIdentifier(const std::string& text);

    // Where sheets are presented from: the app installs its visible-screen finder; without
    // one the key window's root is used.
    static void setVisibleViewControllerSource(std::function<platform::ui::ViewControllerPtr()> source);
    static platform::ui::ViewControllerPtr visibleViewController();

protected:
    VRNAppInfo() = default;
    friend struct VRNAppInfoFactory;

private:
    std::weak_ptr<platform::ui::ViewController> m_sheetScreen;
};

} // namespace tintora
