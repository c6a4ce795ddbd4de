#include "vrnkit/VRNInternetConnection.h"

#include "platform/foundation/Log.h"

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
    std::function<bool()> source;
    {
        std::lock_guard lock(m_mutex);
        if (!m_source) return m_connected;
        source = m_source;
    }
    return source();
}

void VRNInternetConnection::showAlertMessage(const std::string& message, int type) {
    std::function<void(const std::string&, int, bool)> presenter;
    bool notch;
    {
        std::lock_guard lock(m_mutex);
        ++m_alerts;
        presenter = m_presenter;
        notch = m_notch;
    }
    if (presenter)
        presenter(message, type, notch);
    else
        platform::foundation::log::info(message);
}

void VRNInternetConnection::showNoInternetAlert() {
    showAlertMessage(kNoInternetMessage, 0);
}

void VRNInternetConnection::setStatusSource(std::function<bool()> source) {
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

void VRNInternetConnection::setConnected(bool connected) {
    std::lock_guard lock(m_mutex);
    m_connected = connected;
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
    m_connected = true;
    m_source = nullptr;
    m_presenter = nullptr;
    m_alerts = 0;
}

} // namespace vrnkit
