#pragma once
// One transfer of a URLSession. Tasks are made suspended; `resume()` starts them. Progress
// handlers and the completion run on the session's delegate queue; the completion runs
// exactly once (with Cancelled after `cancel()`), after the last progress call.

#include "platform/net/HTTPResponse.h"
#include "platform/net/NetError.h"
#include "platform/net/TransferProgress.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::foundation::dispatch {
class Queue;
}

namespace platform::net {

class URLSessionEngine;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class Kind { Data, Upload, Download };
    enum class State { Suspended, Running, Canceling, Completed };

    using ProgressHandler = std::function<void(const TransferProgress&)>;
    // Data and upload tasks: the response (with its body) when the server answered; an
    // error when the transfer failed. An HTTP error status comes as a response, not an error.
    using DataCompletion = std::function<void(std::optional<HTTPResponse>, std::optional<NetError>)>;
    // Download tasks: see URLSession::downloadTask for what `location` is.
    using DownloadCompletion = std::function<void(std::optional<std::filesystem::path> location,
                                                  std::optional<HTTPResponse>, std::optional<NetError>)>;

    std::uint64_t taskIdentifier() const { return m_identifier; }
    Kind kind() const { return m_kind; }
    const URLRequest& originalRequest() const { return m_request; }
    State state() const { return m_state.load(); }

    void resume();
    void cancel();

    // The latest counts (any thread).
    TransferProgress uploadProgress() const;
    TransferProgress downloadProgress() const;

    // Set before `resume()`; called on the delegate queue as bytes move.
    void setUploadProgressHandler(ProgressHandler handler);
    void setDownloadProgressHandler(ProgressHandler handler);
    // Set before `resume()`; called once on the delegate queue with the status and headers
    // of the final answer (no body), before its first progress.
    using ResponseHandler = std::function<void(const HTTPResponse&)>;
    void setResponseHandler(ResponseHandler handler);

    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

private:
    friend class URLSessionEngine;
    friend class URLSession;
    URLSessionTask(std::uint64_t identifier, Kind kind, URLRequest request,
                   std::weak_ptr<URLSessionEngine> engine);

    // Called on the delegate queue.
    void deliverProgress(bool upload, TransferProgress progress);
    void deliverResponse(const HTTPResponse& response);
    void deliverCompletion(std::optional<std::filesystem::path> location,
                           std::optional<HTTPResponse> response, std::optional<NetError> error);

    const std::uint64_t m_identifier;
    const Kind m_kind;
    URLRequest m_request;
    std::weak_ptr<URLSessionEngine> m_engine;
    platform::foundation::dispatch::Queue* m_queue = nullptr; // the delegate queue
    std::atomic<State> m_state{State::Suspended};
    std::atomic<bool> m_cancelRequested{false};

    // Upload source: the body in memory, or a file streamed from disk (removed at the end
    // when `m_removeUploadFile`).
    std::string m_uploadBody;
    std::optional<std::filesystem::path> m_uploadFile;
    bool m_removeUploadFile = false;
    // Download target: moved there on a 2xx answer; otherwise the caller gets a temp file.
    std::optional<std::filesystem::path> m_downloadDestination;
    // Resumable downloads write into this file and keep it whatever the outcome.
    std::optional<std::filesystem::path> m_resumeFile;
    std::string m_resumeValidator;

    mutable std::mutex m_mutex;
    ProgressHandler m_uploadHandler;
    ProgressHandler m_downloadHandler;
    ResponseHandler m_responseHandler;
    DataCompletion m_dataCompletion;
    DownloadCompletion m_downloadCompletion;
    bool m_delivered = false;

    std::atomic<std::int64_t> m_sent{0}, m_expectedToSend{-1}, m_received{0}, m_expectedToReceive{-1};
};

} // namespace platform::net
