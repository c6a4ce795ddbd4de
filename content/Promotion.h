#pragma once
// A promotion card published in the database (catalogue promotion sections, the home
// strip): a background picture, a headline, a line of text and a button whose action opens
// a web page, another app of the maker in the store, or a page inside the app.
//
// The links are remote data, so the card opens only https pages and the app's own links
// to the hosts the app handles (device/DeepLinkHosts.h, as written); any other scheme is only asked whether
// it can be opened (to learn whether a promoted app is installed), never opened.

#include "content/AsynchImage.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/services/DataSnapshot.h"
#include "platform/services/screens/BrowserViewController.h"
#include "vrnkit/VRObject.h"

#include <functional>
#include <memory>

namespace tintora {

// The values of "actionType".
enum PromotionActionType : long long {
    PromotionActionTypeNeverShown = 1,
    PromotionActionTypeApp = 2, // another app of the maker: shown while it is not installed
    PromotionActionTypeHidden = 5,
    PromotionActionTypeInApp = 6, // a page inside the app (its own link) or a web page in the in-app browser
};

class Promotion : public vrnkit::VRObject, public platform::services::BrowserViewControllerDelegate {
public:
    std::string title;
    std::string subtitle;
    std::string actionTitle;
    std::string actionLink;
    long long actionType = 0;
    std::string bgContentLink;
    std::string appStoreLink;
    long long promotion_from_launch_no = 0;
    std::string titleColor;
    std::string actionBgColor;
    std::string actionTitleColor;

    // A loader for `bgContentLink`, made on first use. The link is remote data, so the
    // loader reads web links only, never a local file.
    std::shared_ptr<AsynchImage> imageLoader();
    std::shared_ptr<AsynchImage> imgLoader() { return imageLoader(); }

    // Six hexadecimal digits with or without a leading "#"; empty reads as white.
    static platform::graphics::Color colorFromHexString(const std::string& hex, double alpha);
    platform::graphics::Color getTitleColor() const;
    platform::graphics::Color getSubtitleColor() const; // the title colour at alpha 0.7
    platform::graphics::Color getActionButtonBGColor() const;
    platform::graphics::Color getActionTitleColor() const;
    long long promotionActionType() const { return actionType; }

    // The show rule: by action type (2 hidden while its app is installed, 1 and 5 never,
    // 6 only with a link the app may open), then from the launch "promotion_from_launch_no" on.
    bool shouldAddPromotion() const;
    // The same rule for the record of a card, read in place (no card is built).
    static bool shouldAddPromotionRecord(const platform::services::DataSnapshot& record);
    // The button's action.
    void performAction();
    // Sends "CROSS_PROMOTION_CLICKED" for this card.
    void setEventForPromotion() const;
    // The app's own link goes to its deep-link handling; a web page is shown in the in-app
    // browser sheet, presented from the root screen of the app's window, with this promotion
    // as its delegate; anything else is ignored.
    void openUrl(const std::string& url);
    // The user closed the browser sheet: it is dismissed.
    void browserViewControllerDidFinish(platform::services::BrowserViewController* controller) override;

    // The picture of `bgContentLink` (nullptr on failure), on the main queue.
    void asynchFetch(std::function<void(platform::graphics::ImagePtr)> completion);
    // The same, redrawn at `size` off the main thread.
    void asynchFetchImageWithSize(platform::graphics::Size size,
                                  std::function<void(platform::graphics::ImagePtr)> completion);

    // Whether remote data may make the app open `url`: https, or the app's own scheme with a
    // host the app handles.
    static bool isOpenableLink(const std::string& url);

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "Promotion"; }

private:
    static bool shouldAddPromotion(long long type, const std::string& link, long long fromLaunch);
    // Opens an allowed link "with the system": a web page outside, the app's own link inside.
    static void openWithSystem(const std::string& url);
    std::shared_ptr<AsynchImage> m_imageLoader;
};

using PromotionPtr = std::shared_ptr<Promotion>;

} // namespace tintora
