/*
 * Simulates an ad network from settings held in one shared object. A load is counted, matched with
 * its unit's fill setting and answered later from the main queue; the ad classes turn that answer
 * into an ad or an error. One mutex guards the state and is released before callbacks are queued,
 * so they can call back in.
 */
#include "platform/services/MobileAds.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace platform::services {

using namespace platform::foundation;

MobileAds& MobileAds::shared() {
    static MobileAds ads;
    return ads;
}

ServiceError MobileAds::error(ErrorCode code, const std::string& message) {
    return {kErrorDomain, code, message};
}

void MobileAds::start(std::function<void()> completion) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) log::info("MobileAds: started (local test ads)");
        m_started = true;
    }
    // Queued on every call, also when already started; only the log line is limited to the first
    // start.
    if (completion) dispatch::main().async(std::move(completion));
}

bool MobileAds::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

void MobileAds::setTestDeviceIdentifiers(std::vector<std::string> identifiers) {
    std::lock_guard lock(m_mutex);
    m_testDevices = std::move(identifiers);
}

std::vector<std::string> MobileAds::testDeviceIdentifiers() const {
    std::lock_guard lock(m_mutex);
    return m_testDevices;
}

void MobileAds::setDefaultFill(AdFill fill) {
    std::lock_guard lock(m_mutex);
    m_defaultFill = fill;
}

void MobileAds::setFill(const std::string& adUnitID, AdFill fill) {
    std::lock_guard lock(m_mutex);
    m_fills[adUnitID] = fill;
}

AdFill MobileAds::fillFor(const std::string& adUnitID) const {
    std::lock_guard lock(m_mutex);
    auto it = m_fills.find(adUnitID);
    return it == m_fills.end() ? m_defaultFill : it->second;
}

void MobileAds::setPresenter(AdPresenter presenter) {
    std::lock_guard lock(m_mutex);
    m_presenter = std::move(presenter);
}

// Returns a copy so that the caller runs it without the lock; a presenter may call back into this
// object.
AdPresenter MobileAds::presenter() const {
    std::lock_guard lock(m_mutex);
    return m_presenter;
}

int MobileAds::loadCount(const std::string& adUnitID) const {
    std::lock_guard lock(m_mutex);
    auto it = m_loadCounts.find(adUnitID);
    return it == m_loadCounts.end() ? 0 : it->second;
}

std::vector<std::string> MobileAds::loadLog() const {
    std::lock_guard lock(m_mutex);
    return m_loadLog;
}

std::shared_ptr<FullScreenPresentingAd> MobileAds::presentedAd() const {
    std::lock_guard lock(m_mutex);
    // The slot does not own the ad. If its last owner lets go while it is on screen, this returns
    // null and another ad can be presented.
    return m_presented.lock();
}

void MobileAds::setPresentedAd(const std::shared_ptr<FullScreenPresentingAd>& ad) {
    std::lock_guard lock(m_mutex);
    m_presented = ad;
}

// Does not cancel loads already scheduled: they still answer, with the outcome fixed when they
// were requested.
void MobileAds::reset() {
    std::lock_guard lock(m_mutex);
    m_started = false;
    m_testDevices.clear();
    m_defaultFill = AdFill();
    m_fills.clear();
    m_presenter = nullptr;
    m_loadCounts.clear();
    m_loadLog.clear();
    m_presented.reset();
}

void MobileAds::scheduleLoad(const std::string& adUnitID,
                             std::function<void(std::optional<ServiceError>)> answer) {
    // Refused before counting, so it appears in neither the counters nor the log, and it answers
    // without the fill delay.
    if (adUnitID.empty()) {
        dispatch::main().async(
            [answer] { answer(error(kErrorInvalidRequest, "Invalid request: the ad unit is empty.")); });
        return;
    }
    AdFill fill;
    {
        std::lock_guard lock(m_mutex);
        ++m_loadCounts[adUnitID];
        m_loadLog.push_back(adUnitID);
        // Looked up here and not through fillFor(), which would lock the same non-recursive mutex
        // again. The unit's own setting wins over the default.
        auto it = m_fills.find(adUnitID);
        fill = it == m_fills.end() ? m_defaultFill : it->second;
    }
    // The outcome is copied into the task, so a later setFill() affects only later loads.
    dispatch::main().after(fill.delay, [answer, kind = fill.kind] {
        switch (kind) {
        case AdFill::Kind::Fill:
            answer(std::nullopt);
            break;
        case AdFill::Kind::NoFill:
            answer(error(kErrorNoFill, "Request Error: No ad to show."));
            break;
        case AdFill::Kind::NetworkError:
            answer(error(kErrorNetwork, "Network Error: the ad server cannot be reached."));
            break;
        }
    });
}

} // namespace platform::services
