#pragma once
// HTTP(S) sessions: data, upload (raw or multipart) and download tasks with progress,
// cancellation and time limits. Each session runs its transfers on one worker thread and
// delivers progress and completions on its delegate queue: the main queue unless another
// (serial) queue is given. Server certificates are always verified; a configured client
// certificate is presented only to its own host (requests to that host do not follow
// redirects, so the identity never travels to a host a redirect names; the 3xx answer is
// handed back instead). Other requests follow up to `maximumRedirects` http(s) redirects,
// each checked as the first URL was: never from https to http, only to the session's
// allowed hosts, and without the session's headers or credentials on another origin; a
// redirect that breaks a rule ends the request with RedirectRefused naming its host.
// Time limits are real time: the transfer talks to real sockets.

#include "platform/net/MultipartFormData.h"
#include "platform/net/URLSessionConfiguration.h"
#include "platform/net/URLSessionTask.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace platform::foundation::dispatch {
class Queue;
}

namespace platform::net {

class URLSessionEngine;

class URLSession {
public:
    // The process-wide session with the default configuration (made on first use, never
    // torn down).
    static URLSession& shared();

    // `delegateQueue` must outlive the session; null means the main queue.
    explicit URLSession(
        URLSessionConfiguration configuration = URLSessionConfiguration::defaultConfiguration(),
        platform::foundation::dispatch::Queue* delegateQueue = nullptr);
    // Cancels the tasks that still run; their completions still arrive (with Cancelled).
    ~URLSession();

    const URLSessionConfiguration& configuration() const;

    // GET or any method; `request.httpBody` is sent when not empty.
    std::shared_ptr<URLSessionTask> dataTask(URLRequest request, URLSessionTask::DataCompletion completion);
    // Sends `body` (POST unless the request names another method).
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, std::string body,
                                               URLSessionTask::DataCompletion completion);
    // Streams the file's bytes as the body.
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, const std::filesystem::path& file,
                                               URLSessionTask::DataCompletion completion);
    // Sends the form as multipart/form-data (POST unless the request names another method).
    // Forms up to MultipartFormData::kEncodingMemoryThreshold bytes are encoded in memory,
    // larger ones into a temporary file that is removed when the task ends. A form that
    // cannot be encoded completes with CannotReadFile.
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, const MultipartFormData& form,
                                               URLSessionTask::DataCompletion completion);
    // Stores the body in a temporary file and hands its location to the completion, for any
    // status; the file is removed when the completion returns, so move it away inside.
    std::shared_ptr<URLSessionTask> downloadTask(URLRequest request,
                                                 URLSessionTask::DownloadCompletion completion);
    // Stores the body beside `destination` and, on a 2xx answer, renames it onto
    // `destination` in one step (replacing a previous file); other answers leave
    // `destination` untouched and pass no location.
    std::shared_ptr<URLSessionTask> downloadTask(URLRequest request, const std::filesystem::path& destination,
                                                 URLSessionTask::DownloadCompletion completion);

    // Writes the body into `partialFile` and keeps that file whatever the outcome (except an
    // answer over the size cap: then it is removed), so a later task can continue it. When the file already
    // holds bytes and `validator` (the ETag or Last-Modified the server gave for it) is not empty, the
    // request asks for the rest only (Range, If-Range): a 206 answer is appended, a 200 answer starts the
    // file over. Without a validator the file starts over. Non-2xx bodies are not written; a 416 answer
    // empties the file. On a 2xx answer `location` is `partialFile`.
    std::shared_ptr<URLSessionTask> resumableDownloadTask(URLRequest request,
                                                          const std::filesystem::path& partialFile,
                                                          const std::string& validator,
                                                          URLSessionTask::DownloadCompletion completion);

    // Cancels every task; the session makes no further transfers.
    void invalidateAndCancel();

    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

private:
    std::shared_ptr<URLSessionTask> makeTask(URLSessionTask::Kind kind, URLRequest request);

    std::shared_ptr<URLSessionEngine> m_engine;
    platform::foundation::dispatch::Queue* m_queue;
    std::atomic<std::uint64_t> m_nextIdentifier{1};
};

} // namespace platform::net
