#pragma once
// The store's product sheet for another app. Whether the sheet exists is a host setting
// (default yes); loads and presentations are recorded. The host (or a test) finishes the
// sheet, which tells the delegate.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::services {

class StoreProductSheet;

class StoreProductSheetDelegate {
public:
    virtual ~StoreProductSheetDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductSheet&) {}
};

class StoreProductSheet : public std::enable_shared_from_this<StoreProductSheet> {
public:
    // Parameter keys.
    static constexpr const char* kItemIdentifier = "id";
    static constexpr const char* kCampaignToken = "ct";
    static constexpr const char* kProviderToken = "pt";

    static bool isAvailable();
    static void setAvailable(bool available);
    static std::shared_ptr<StoreProductSheet> create() {
        return std::shared_ptr<StoreProductSheet>(new StoreProductSheet());
    }

    std::weak_ptr<StoreProductSheetDelegate> delegate;

    // Records the parameters; the completion (optional) runs on the main queue with success
    // when an item identifier is given.
    void loadProductWithParameters(const foundation::Dictionary& parameters,
                                   std::function<void(bool loaded)> completion = {});
    const foundation::Dictionary& parameters() const { return m_parameters; }
    void present();
    bool isPresented() const { return m_presented; }
    // The user closed the sheet.
    void finish();

    // Every presented sheet's parameters, in order.
    static std::vector<foundation::Dictionary> presentedParameters();
    // Told of each presented sheet's parameters (the headless host logs them).
    static void setPresentationRecorder(std::function<void(const foundation::Dictionary&)> recorder);
    static void reset();

private:
    StoreProductSheet() = default;
    foundation::Dictionary m_parameters;
    bool m_presented = false;
};

} // namespace platform::services
