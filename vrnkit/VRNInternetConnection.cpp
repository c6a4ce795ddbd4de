/*
 * Answers whether the internet is reachable and hands connection alerts to the installed
 * presenter, or to the log when there is none. One mutex guards the shared instance's state; the
 * probe and the presenter both run after it is released, so a slow one does not hold up other
 * callers.
 */
#include "vrnkit/VRNInternetConnection.h"

#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"

namespace vrnkit {

VRNInternetConnection& VRNInternetConnection::sharedInstance() {
    static VRNInternetConnection instance;
    return instance;
}

void VRNInternetConnection::initialSettingForNotchDeive(bool hasNotch) {
    std::lock_guard lock(m_mutex);
    m_notch = hasNotch;
}

bool VRNInternetConnection::hasNotchDevice() const {
    std::lock_guard lock(m_mutex);
    return m_notch;
}

bool VRNInternetConnection::isInternetConnected() const {
    std::shared_ptr<platform::net::Reachability> reachability;
    {
        std::lock_guard lock(m_mutex);
        // Created on the first check, and again on the first one after reset(). The local copy
        // keeps the object alive if reset() clears the member during the probe.
        if (!m_reachability)
            m_reachability = platform::net::Reachability::reachabilityForInternetConnection();
        reachability = m_reachability;
    }
    // Asked now rather than from the last periodic answer: the alerts follow a tap.
    return reachability->probeNow();
}

void VRNInternetConnection::showAlertMessage(const std::string& message, int type) {
    std::function<void(const std::string&, int, bool)> presenter;
    bool notch;
    {
        std::lock_guard lock(m_mutex);
        // Counted even when no presenter is installed and the message only reaches the log.
        ++m_alerts;
        presenter = m_presenter;
        notch = m_notch;
    }
    // The mutex is not recursive, so a presenter calling hasNotchDevice() under the lock would
    // deadlock.
    if (presenter)
        presenter(message, type, notch);
    else
        platform::foundation::log::info(message);
}

void VRNInternetConnection::showNoInternetAlert() {
    showAlertMessage(kNoInternetMessage, 0);
}

void VRNInternetConnection::setAlertPresenter(std::function<void(const std::string&, int, bool)> presenter) {
    std::lock_guard lock(m_mutex);
    m_presenter = std::move(presenter);
}

int VRNInternetConnection::alertCount() const {
    std::lock_guard lock(m_mutex);
    return m_alerts;
}

void VRNInternetConnection::reset() {
    std::lock_guard lock(m_mutex);
    m_notch = false;
    m_reachability = nullptr;
    m_presenter = nullptr;
    m_alerts = 0;
}

} // namespace vrnkit
