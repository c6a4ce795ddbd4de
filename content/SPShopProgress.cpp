/*
 * Carries a download's progress to the main thread and its failure to a handler, whichever of
 * failure and handler comes first. One mutex covers the reason, the flag's change and the handler,
 * so neither side misses the other.
 */
#include "content/SPShopProgress.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ProgressView.h"

namespace tintora {

void SPShopProgress::progressUpdate(double fraction) {
    m_fraction = fraction;
    platform::foundation::log::debug(platform::foundation::log::format("Progress %.2f", fraction));
    // The task holds a weak copy of the view and not this listener, so either may be gone when it
    // runs.
    auto view = progressView;
    platform::foundation::dispatch::main().async([view, fraction] {
        if (auto round = std::dynamic_pointer_cast<platform::ui::ProgressView>(view.lock()))
            round->setProgress(fraction, true);
    });
}

void SPShopProgress::progressFailed(const std::string& reason) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(m_mutex);
        m_reason = reason;
        m_failed = true;
        handler = m_failureHandler;
    }
    platform::foundation::log::info("Content download failed: " + reason);
    // Called after the lock is released, so the handler may itself call failureReason or
    // setFailureHandler.
    if (handler) handler(reason);
}

void SPShopProgress::setFailureHandler(std::function<void(const std::string&)> handler) {
    std::string reason;
    {
        std::lock_guard lock(m_mutex);
        m_failureHandler = handler;
        if (!m_failed) return;
        reason = m_reason;
    }
    if (handler) handler(reason);
}

std::string SPShopProgress::failureReason() const {
    std::lock_guard lock(m_mutex);
    return m_reason;
}

} // namespace tintora
