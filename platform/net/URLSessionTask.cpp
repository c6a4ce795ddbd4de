/*
 * Moves a task through its states and hands its results to the caller's handlers. `resume` and
 * `cancel` change the atomic state by compare-exchange, so when they race only one wins a given
 * transition, and the winner passes the task to the engine, which is held weakly. The deliver
 * methods share the mutex and `m_delivered`: once the completion has been taken, later responses,
 * progress and completions are dropped.
 */
#include "platform/net/URLSessionTask.h"

#include "platform/net/URLSessionEngine.h"

namespace platform::net {

URLSessionTask::URLSessionTask(std::uint64_t identifier, Kind kind, URLRequest request,
                               std::weak_ptr<URLSessionEngine> engine)
    : m_identifier(identifier), m_kind(kind), m_request(std::move(request)), m_engine(std::move(engine)) {}

void URLSessionTask::resume() {
    State expected = State::Suspended;
    // Only a suspended task starts, so a second `resume`, or one after `cancel`, does nothing.
    if (!m_state.compare_exchange_strong(expected, State::Running)) return;
    if (auto engine = m_engine.lock()) {
        engine->start(shared_from_this());
    } else {
        m_state = State::Completed;
        URLSessionEngine::completeWithoutSession(
            shared_from_this(), NetError{NetError::Code::Cancelled, "the session is gone", 0});
    }
}

void URLSessionTask::cancel() {
    m_cancelRequested = true;
    State state = m_state.load();
    if (state == State::Suspended) {
        State expected = State::Suspended;
        // This fails if `resume` got in after the load above. The state is then read again, and a
        // task found Running is cancelled through the engine below.
        if (m_state.compare_exchange_strong(expected, State::Completed)) {
            URLSessionEngine::completeWithoutSession(shared_from_this(),
                                                     NetError{NetError::Code::Cancelled, {}, 0});
            return;
        }
        state = m_state.load();
    }
    if (state == State::Running) {
        State expected = State::Running;
        // One caller wins the step to Canceling, so repeated cancels reach the engine once.
        if (m_state.compare_exchange_strong(expected, State::Canceling)) {
            if (auto engine = m_engine.lock()) engine->cancel(shared_from_this());
        }
    }
}

TransferProgress URLSessionTask::uploadProgress() const {
    // The two counts are loaded separately, so they may come from different moments. The expected
    // count starts at -1.
    return {m_sent.load(), m_expectedToSend.load()};
}
TransferProgress URLSessionTask::downloadProgress() const {
    return {m_received.load(), m_expectedToReceive.load()};
}

void URLSessionTask::setUploadProgressHandler(ProgressHandler handler) {
    std::lock_guard lock(m_mutex);
    m_uploadHandler = std::move(handler);
}

void URLSessionTask::setDownloadProgressHandler(ProgressHandler handler) {
    std::lock_guard lock(m_mutex);
    m_downloadHandler = std::move(handler);
}

void URLSessionTask::setResponseHandler(ResponseHandler handler) {
    std::lock_guard lock(m_mutex);
    m_responseHandler = std::move(handler);
}

void URLSessionTask::deliverResponse(const HTTPResponse& response) {
    ResponseHandler handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_delivered) return;
        // Copied so that the handler runs without the lock; a handler that calls a setter of this
        // task would otherwise deadlock on the mutex.
        handler = m_responseHandler;
    }
    if (handler) handler(response);
}

void URLSessionTask::deliverProgress(bool upload, TransferProgress progress) {
    ProgressHandler handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_delivered) return;
        handler = upload ? m_uploadHandler : m_downloadHandler;
    }
    if (handler) handler(progress);
}

void URLSessionTask::deliverCompletion(std::optional<std::filesystem::path> location,
                                       std::optional<HTTPResponse> response, std::optional<NetError> error) {
    DataCompletion dataCompletion;
    DownloadCompletion downloadCompletion;
    {
        std::lock_guard lock(m_mutex);
        if (m_delivered) return;
        m_delivered = true;
        // Moving the completions out and clearing the handlers drops their captures, which could
        // otherwise keep the task alive through a reference cycle.
        dataCompletion = std::move(m_dataCompletion);
        downloadCompletion = std::move(m_downloadCompletion);
        m_uploadHandler = nullptr;
        m_downloadHandler = nullptr;
        m_responseHandler = nullptr;
    }
    if (m_kind == Kind::Download) {
        // `location` is copied, not moved, because the cleanup below still needs it.
        if (downloadCompletion) downloadCompletion(location, std::move(response), std::move(error));
        // A temp file the caller did not move away is not kept.
        if (location && !m_downloadDestination && !m_resumeFile) {
            // Removal follows the completion's return, so the caller must move the file before
            // then. With the error code, a file already moved away does not cause a throw.
            std::error_code ec;
            std::filesystem::remove(*location, ec);
        }
    } else if (dataCompletion) {
        dataCompletion(std::move(response), std::move(error));
    }
}

} // namespace platform::net
