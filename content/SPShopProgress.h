#pragma once
// The progress listener of one content download: logs the fraction and moves the round
// progress view of the catalogue cell that shows the download, on the main thread.

#include "platform/ui/View.h"
#include "vrnkit/ProgressListener.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tintora {

class SPShopProgress : public vrnkit::ProgressListener {
public:
    // The round progress view of a catalogue cell (a ProgressView), or none.
    std::weak_ptr<platform::ui::View> progressView;
    // Told the reason when the download fails (on the queue's thread), so the screen that
    // started it can say so. A failure that came before the handler is reported at once.
    void setFailureHandler(std::function<void(const std::string& reason)> handler);

    void progressUpdate(double fraction) override;
    void progressStart() override {}
    void progressEnd() override {}
    // The download or its unpacking failed; the item can be asked for again.
    void progressFailed(const std::string& reason) override;

    double lastFraction() const { return m_fraction.load(); }
    bool hasFailed() const { return m_failed.load(); }
    std::string failureReason() const;

private:
    std::atomic<double> m_fraction{0};
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_mutex;
    std::string m_reason;
    std::function<void(const std::string&)> m_failureHandler;
};

} // namespace tintora
