#pragma once
// The one connection monitor. Whether a connection is there is asked of the platform's
// internet reachability at that moment (a machine with only a loopback interface, or none
// up, is offline); the no-connection alert is shown by the presenter the app installs, so
// this framework needs no screens of its own.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::net {
class Reachability;
}

namespace vrnkit {

class VRNInternetConnection {
public:
    static VRNInternetConnection& sharedInstance();

    // Told once at start-up: the alert sits lower on a device with a notch.
    void initialSettingForNotchDeive(bool hasNotch);
    bool hasNotchDevice() const;

    bool isInternetConnected() const;
    // Shows the monitor's no-connection alert with `message`; `type` 0 is the plain alert.
    void showAlertMessage(const std::string& message, int type);
    // The plain alert with the no-connection text.
    void showNoInternetAlert();
    static constexpr const char* kNoInternetMessage = "No Internet Connection!";

    // Host and test settings.
    void setAlertPresenter(std::function<void(const std::string& message, int type, bool notch)> presenter);
    int alertCount() const;
    void reset();

private:
    mutable std::mutex m_mutex;
    bool m_notch = false;
    mutable std::shared_ptr<platform::net::Reachability> m_reachability;
    std::function<void(const std::string&, int, bool)> m_presenter;
    int m_alerts = 0;
};

} // namespace vrnkit
