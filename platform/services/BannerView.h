#pragma once
// A banner ad: the model behind the banner strip a screen shows (the screen draws it; this
// class has no view of its own). loadRequest answers its delegate on the main queue after
// the unit's fill delay; a received banner records an impression.

#include "platform/services/AdRequest.h"
#include "platform/services/AdSize.h"
#include "platform/services/BannerViewDelegate.h"

#include <memory>
#include <string>

namespace platform::services {

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> create(AdSize size) {
        return std::shared_ptr<BannerView>(new BannerView(size));
    }

    std::string adUnitID;
    std::weak_ptr<BannerViewDelegate> delegate;

    const AdSize& adSize() const { return m_size; }
    void loadRequest(const AdRequest& request);
    bool isLoading() const { return m_loading; }
    bool hasAd() const { return m_hasAd; }

private:
    explicit BannerView(AdSize size) : m_size(size) {}
    AdSize m_size;
    bool m_loading = false;
    bool m_hasAd = false;
};

} // namespace platform::services
