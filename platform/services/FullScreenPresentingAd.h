#pragma once
// A loaded full-screen ad (app-open or interstitial). It can be presented once: present()
// hands it to a presenter (the caller's, else the host's, else none: it is simply marked
// shown) and tells the delegate it will present, or that it failed to; dismiss() (the user
// closing it, or the host and tests) tells it will and did dismiss. All on the main thread;
// the delegate hears each event inside the call that causes it.

#include "platform/services/FullScreenContentDelegate.h"
#include "platform/services/MobileAds.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::services {

class FullScreenPresentingAd : public std::enable_shared_from_this<FullScreenPresentingAd> {
public:
    enum class Kind { AppOpen, Interstitial };
    virtual ~FullScreenPresentingAd() = default;

    std::weak_ptr<FullScreenContentDelegate> fullScreenContentDelegate;

    Kind kind() const { return m_kind; }
    const std::string& adUnitID() const { return m_adUnitID; }

    bool canPresent(std::optional<ServiceError>* error = nullptr) const;
    void present(AdPresenter presenter = {});
    void dismiss();
    bool isPresented() const { return m_presented; }
    bool wasUsed() const { return m_used; }

    // Set by a presenter that shows a screen: run on dismissal (between will- and
    // did-dismiss) to take the screen away, whoever dismissed the ad.
    void setDismissHandler(std::function<void()> handler) { m_dismissHandler = std::move(handler); }

protected:
    FullScreenPresentingAd(Kind kind, std::string adUnitID) : m_kind(kind), m_adUnitID(std::move(adUnitID)) {}

private:
    Kind m_kind;
    std::string m_adUnitID;
    bool m_presented = false;
    bool m_used = false;
    std::function<void()> m_dismissHandler;
};

} // namespace platform::services
