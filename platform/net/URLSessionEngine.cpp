#include "platform/net/URLSessionEngine.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NetworkActivity.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform::net {

using namespace platform::foundation;
using Clock = std::chrono::steady_clock;

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The network library, and the TLS library under it, are set up as this library loads: on the
// main thread, before any other thread runs, as their set-up requires. The per-thread state that
// set-up makes is then the main thread's, which their exit handler tears down.
[[maybe_unused]] const bool g_curlReadyAtLoad = (initialiseCurlOnce(), true);

std::string lowerHeaderName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasHeader(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name) {
    auto wanted = lowerHeaderName(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lowerHeaderName(h.first) == wanted; });
}

// `reference` (absolute, or relative to `base`) as an absolute URL; nullopt when it is not one.
std::optional<std::string> resolveReference(const std::string& base, const std::string& reference) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<std::string> out;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) out = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return out;
}

bool isRedirectStatus(long status) {
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers that only describe the request's content or the client, which another origin may
// see; every other header a caller sets (credentials, API keys, its own X- fields) is meant
// for the first URL's origin alone.
bool isContentHeader(const std::string& name) {
    auto lowered = lowerHeaderName(name);
    return lowered == "accept" || lowered == "accept-language" || lowered == "content-type" ||
           lowered == "content-language" || lowered == "user-agent";
}

bool sameHostName(const std::string& a, const std::string& b) {
    return lowerHeaderName(a) == lowerHeaderName(b);
}

// scheme://host:port, with the scheme's default port filled in.
std::string originOf(const URL& url) {
    int port = url.port().value_or(url.scheme() == "https" ? 443 : 80);
    return url.scheme() + "://" + lowerHeaderName(url.host()) + ":" + std::to_string(port);
}

NetError::Code codeForCurl(CURLcode code, const std::string& detail) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return NetError::Code::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetError::Code::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NetError::Code::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return NetError::Code::TimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return NetError::Code::Cancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ISSUER_ERROR:
        return NetError::Code::ServerCertificateUntrusted;
    case CURLE_SSL_CERTPROBLEM:
        return NetError::Code::ClientCertificateInvalid;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
        return NetError::Code::SecureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS:
        return NetError::Code::TooManyRedirects;
    case CURLE_READ_ERROR:
        return NetError::Code::CannotReadFile;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        // With TLS 1.3 a server that refuses our certificate says so with an alert that
        // arrives on the first read.
        if (detail.find("SSL") != std::string::npos || detail.find("alert") != std::string::npos)
            return NetError::Code::SecureConnectionFailed;
        return NetError::Code::NetworkConnectionLost;
    default:
        return NetError::Code::Unknown;
    }
}

} // namespace

struct URLSessionEngine::Transfer {
    URLSessionEngine* engine = nullptr;
    std::shared_ptr<URLSessionTask> task;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool added = false;

    HTTPResponse response;
    bool sawStatusLine = false;
    std::size_t bodyLimit = 0;
    bool bodyTooLarge = false;
    // Bytes of the bodies kept by nobody so far (redirects', error pages'), and their bound.
    std::size_t discardedBytes = 0;
    std::size_t discardLimit = 0;
    bool discardTooLarge = false;
    bool writeFailed = false;
    bool timedOut = false;

    // Redirects are followed here, one hop at a time, so every hop is held to the rules the
    // first URL was: `origin` is the first URL's, `currentURL` the hop's.
    std::string origin;
    bool plainRemoteOrigin = false; // the first URL was plain http to another machine
    std::string currentURL;
    std::string method;
    bool hasBody = false;
    bool followsRedirects = true;
    int redirects = 0;
    long redirectStatus = 0;
    std::string redirectTarget;      // set when the answer just read sends us on
    std::optional<NetError> refusal; // why a callback stopped the transfer

    // Upload source
    std::string_view memoryBody;
    std::size_t memoryOffset = 0;
    std::unique_ptr<std::FILE, FileCloser> uploadFile;
    std::int64_t uploadSize = -1;

    // Download sink
    std::unique_ptr<std::FILE, FileCloser> downloadFile;
    std::filesystem::path downloadPath;
    // Resumable downloads: bytes already in the file when the request went out, the part
    // of them the answer continues (0 when it starts over), and whether the answer's body
    // is kept out of the file (error pages).
    std::int64_t resumeOffset = 0;
    std::int64_t resumeBase = 0;
    bool discardBody = false;

    // Bytes of the current answer's body written to the download file so far.
    std::int64_t bodyBytes = 0;

    Clock::time_point lastActivity;
    Clock::duration idleLimit{};
    Clock::time_point deadline = Clock::time_point::max(); // the whole request's
    // Low-speed check: bytes received (headers and bodies), and where the current window began.
    std::int64_t bytesIn = 0;
    bool answerStarted = false;
    Clock::time_point windowStart{};
    std::int64_t windowStartBytes = 0;
    Clock::time_point lastProgressPost{};
    TransferProgress postedUp{-2, -2}, postedDown{-2, -2};

    void touch() { lastActivity = Clock::now(); }
    void received(std::size_t count) {
        if (!answerStarted) {
            answerStarted = true;
            windowStart = Clock::now();
            windowStartBytes = bytesIn;
        }
        bytesIn += static_cast<std::int64_t>(count);
    }

    // Whether the redirect to `target` may be followed; the refusal when not.
    std::optional<NetError> checkRedirect(const std::string& target) const {
        auto next = URL::parse(target);
        if (!next || (next->scheme() != "http" && next->scheme() != "https") || next->host().empty())
            return NetError{NetError::Code::RedirectRefused,
                            "a redirect to a URL that is not http(s) is refused", 0};
        auto current = URL::parse(currentURL);
        if (current && current->scheme() == "https" && next->scheme() != "https")
            return NetError{NetError::Code::RedirectRefused,
                            "the redirect from https to plain http at " + next->host() + " is refused", 0};
        // Plain http off this machine is reached only from a first URL that was already there:
        // a server on the loopback address, allowed plain http for that reason alone, cannot
        // send the request across the network in clear text.
        if (next->scheme() == "http" && !next->hasLoopbackHost() && !plainRemoteOrigin)
            return NetError{NetError::Code::RedirectRefused,
                            "the redirect to plain http at " + next->host() + " off this machine is refused",
                            0};
        const auto& allowed = engine->m_configuration.allowedHosts;
        if (!allowed.empty() && std::none_of(allowed.begin(), allowed.end(), [&](const std::string& host) {
                return sameHostName(host, next->host());
            }))
            return NetError{NetError::Code::RedirectRefused,
                            "the redirect to " + next->host() + " is refused: the host is not allowed", 0};
        if (redirects >= engine->m_configuration.maximumRedirects)
            return NetError{NetError::Code::TooManyRedirects, {}, 0};
        return std::nullopt;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t length = size * count;
        std::string_view line(data, length);
        t->touch();
        t->received(length);
        switch (t->response.readHeadLine(line)) {
        case HTTPResponse::HeadLine::Status:
            t->sawStatusLine = true;
            break;
        case HTTPResponse::HeadLine::End:
            if (!t->headersEnded()) return 0; // stops the transfer
            break;
        case HTTPResponse::HeadLine::Header:
        case HTTPResponse::HeadLine::Ignored:
            break;
        }
        return length;
    }

    // The end of one answer's headers: a redirect is checked (and its body skipped), a
    // resumable download learns whether its file goes on or starts over, a declared length
    // over the cap is refused, and the final answer's head goes to the task's response
    // handler. False stops the transfer.
    bool headersEnded() {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status < 200) return true; // interim answer
        redirectTarget.clear();
        bodyBytes = 0;
        if (followsRedirects && isRedirectStatus(status)) {
            if (auto location = response.valueForHTTPHeaderField("Location");
                location && !location->empty()) {
                auto target = resolveReference(currentURL, *location);
                if (auto refused = target ? checkRedirect(*target)
                                          : NetError{NetError::Code::RedirectRefused,
                                                     "the redirect's location is not a URL", 0}) {
                    refusal = std::move(refused);
                    return false;
                }
                redirectTarget = *target;
                redirectStatus = status;
                discardBody = true;
                return true;
            }
        }
        discardBody = false;
        if (task->m_resumeFile && downloadFile) {
            if (status == 206 && resumeOffset > 0) {
                resumeBase = resumeOffset;
            } else if (status >= 200 && status < 300) {
                resumeBase = 0;
                std::fflush(downloadFile.get());
                if (::ftruncate(::fileno(downloadFile.get()), 0) != 0) writeFailed = true;
                std::fseek(downloadFile.get(), 0, SEEK_SET);
            } else {
                discardBody = true;
                if (status == 416) {
                    std::fflush(downloadFile.get());
                    if (::ftruncate(::fileno(downloadFile.get()), 0) != 0) writeFailed = true;
                }
            }
        }
        if (!discardBody && method != "HEAD") {
            curl_off_t declared = -1;
            curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
            std::int64_t whole = declared < 0 ? -1 : static_cast<std::int64_t>(declared) + storedBase();
            if (whole > static_cast<std::int64_t>(bodyLimit)) {
                bodyTooLarge = true;
                return false;
            }
        }
        HTTPResponse head;
        head.statusCode = static_cast<int>(status);
        head.headers = response.headers;
        head.url = currentURL;
        auto taskRef = task;
        engine->m_queue.async([taskRef, head = std::move(head)] { taskRef->deliverResponse(head); });
        return true;
    }

    // Bytes the stored answer already holds before this answer's body: the part of a
    // resumed file it continues.
    std::int64_t storedBase() const { return downloadFile && task->m_resumeFile ? resumeBase : 0; }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t length = size * count;
        t->touch();
        t->received(length);
        if (t->discardBody) {
            // Thrown away, but still read off the wire: a server cannot feed it for ever.
            t->discardedBytes += length;
            if (t->discardedBytes > t->discardLimit) {
                t->bodyTooLarge = t->discardTooLarge = true;
                return 0;
            }
            return length;
        }
        if (t->downloadFile) {
            // The cap holds as bytes arrive, whatever the server declared.
            if (t->storedBase() + t->bodyBytes + static_cast<std::int64_t>(length) >
                static_cast<std::int64_t>(t->bodyLimit)) {
                t->bodyTooLarge = true;
                return 0;
            }
            t->bodyBytes += static_cast<std::int64_t>(length);
            if (std::fwrite(data, 1, length, t->downloadFile.get()) != length) {
                t->writeFailed = true;
                return 0;
            }
            // A resumable file holds every byte received so far, even if the process dies.
            if (t->task->m_resumeFile && std::fflush(t->downloadFile.get()) != 0) {
                t->writeFailed = true;
                return 0;
            }
            return length;
        }
        if (t->response.body.empty()) {
            curl_off_t expected = -1;
            curl_easy_getinfo(t->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            if (expected > 0 && static_cast<std::size_t>(expected) <= t->bodyLimit)
                t->response.body.reserve(static_cast<std::size_t>(expected));
        }
        if (t->response.body.size() + length > t->bodyLimit) {
            t->bodyTooLarge = true;
            return 0;
        }
        t->response.body.append(data, length);
        return length;
    }

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t room = size * count;
        t->touch();
        if (t->uploadFile) {
            std::size_t n = std::fread(buffer, 1, room, t->uploadFile.get());
            if (n == 0 && std::ferror(t->uploadFile.get())) return CURL_READFUNC_ABORT;
            return n;
        }
        std::size_t n = std::min(room, t->memoryBody.size() - t->memoryOffset);
        std::memcpy(buffer, t->memoryBody.data() + t->memoryOffset, n);
        t->memoryOffset += n;
        return n;
    }

    static int onSeek(void* user, curl_off_t offset, int origin) {
        auto* t = static_cast<Transfer*>(user);
        if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
        if (t->uploadFile)
            return std::fseek(t->uploadFile.get(), static_cast<long>(offset), SEEK_SET) == 0
                       ? CURL_SEEKFUNC_OK
                       : CURL_SEEKFUNC_FAIL;
        if (static_cast<std::size_t>(offset) > t->memoryBody.size()) return CURL_SEEKFUNC_FAIL;
        t->memoryOffset = static_cast<std::size_t>(offset);
        return CURL_SEEKFUNC_OK;
    }

    static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(user);
        auto& task = *t->task;
        if (task.m_cancelRequested) return 1;
        if (task.m_sent.load() != ulnow || task.m_received.load() != dlnow) t->touch();
        task.m_sent = ulnow;
        task.m_received = t->resumeBase + static_cast<std::int64_t>(dlnow);
        task.m_expectedToReceive = dltotal > 0 ? t->resumeBase + static_cast<std::int64_t>(dltotal) : -1;
        t->engine->postProgress(*t, false);
        return 0;
    }
};

URLSessionEngine::URLSessionEngine(URLSessionConfiguration configuration, dispatch::Queue& delegateQueue)
    : m_configuration(std::move(configuration)), m_queue(delegateQueue) {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    m_worker = std::thread([this] { run(); });
}

URLSessionEngine::~URLSessionEngine() {
    invalidateAndCancel();
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void URLSessionEngine::wake() {
    if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void URLSessionEngine::start(std::shared_ptr<URLSessionTask> task) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            dispatch::beginNetworkActivity();
            m_pendingStarts.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (task) {
        task->m_state = URLSessionTask::State::Completed;
        completeWithoutSession(std::move(task),
                               NetError{NetError::Code::Cancelled, "the session was invalidated", 0});
        return;
    }
    wake();
}

void URLSessionEngine::cancel(std::shared_ptr<URLSessionTask> task) {
    {
        std::lock_guard lock(m_mutex);
        m_pendingCancels.push_back(std::move(task));
    }
    wake();
}

void URLSessionEngine::invalidateAndCancel() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

void URLSessionEngine::completeWithoutSession(std::shared_ptr<URLSessionTask> task, NetError error) {
    auto* queue = task->m_queue ? task->m_queue : &dispatch::main();
    queue->async([task = std::move(task), error = std::move(error)] {
        task->deliverCompletion(std::nullopt, std::nullopt, error);
    });
}

void URLSessionEngine::run() {
    auto* multi = static_cast<CURLM*>(m_multi);
    for (;;) {
        std::vector<std::shared_ptr<URLSessionTask>> starts, cancels;
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            starts.swap(m_pendingStarts);
            cancels.swap(m_pendingCancels);
            stopping = m_stopping;
        }
        for (auto& task : starts)
            begin(task);
        if (stopping) {
            while (!m_transfers.empty())
                finish(*m_transfers.begin()->second,
                       NetError{NetError::Code::Cancelled, "the session was invalidated", 0});
            return;
        }
        for (auto& task : cancels) {
            auto it = m_transfers.find(task->taskIdentifier());
            if (it != m_transfers.end()) finish(*it->second, NetError{NetError::Code::Cancelled, {}, 0});
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            if (!transfer) continue;
            if (message->data.result == CURLE_OK && !transfer->redirectTarget.empty())
                followRedirect(*transfer);
            else
                finishWithCurlResult(*transfer, message->data.result);
        }

        // Requests that made no progress for their time limit, outlived their whole limit or
        // received too little in a low-speed window fail; the nearest limit bounds the wait
        // below.
        auto now = Clock::now();
        long waitMs = 1000;
        auto within = [&](Clock::time_point due) {
            if (due <= now) return false;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
            waitMs = std::min<long>(waitMs, static_cast<long>(ms));
            return true;
        };
        const auto lowSpeedWindow = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::max(m_configuration.lowSpeedInterval, 0.001)));
        std::vector<std::pair<Transfer*, NetError>> expired;
        for (auto& [id, transfer] : m_transfers) {
            Transfer& t = *transfer;
            if (!within(t.lastActivity + t.idleLimit)) {
                expired.emplace_back(
                    &t, NetError{NetError::Code::TimedOut, "no progress within the time limit", 0});
            } else if (t.deadline != Clock::time_point::max() && !within(t.deadline)) {
                expired.emplace_back(
                    &t, NetError{NetError::Code::TimedOut, "the whole request took too long", 0});
            } else if (m_configuration.lowSpeedLimitBytes > 0 && t.answerStarted &&
                       !within(t.windowStart + lowSpeedWindow)) {
                if (t.bytesIn - t.windowStartBytes < m_configuration.lowSpeedLimitBytes) {
                    expired.emplace_back(
                        &t, NetError{NetError::Code::TimedOut,
                                     "the answer arrived slower than the lowest speed allowed", 0});
                } else {
                    t.windowStart = now;
                    t.windowStartBytes = t.bytesIn;
                    within(t.windowStart + lowSpeedWindow);
                }
            }
        }
        for (auto& [transfer, error] : expired) {
            transfer->timedOut = true;
            finish(*transfer, std::move(error));
        }
        long curlWait = -1;
        curl_multi_timeout(multi, &curlWait);
        if (curlWait >= 0) waitMs = std::min(waitMs, curlWait);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long>(waitMs, 0)), nullptr);
    }
}

void URLSessionEngine::begin(const std::shared_ptr<URLSessionTask>& task) {
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.engine = this;
    t.task = task;
    const auto& request = task->m_request;
    const auto& config = m_configuration;
    auto fail = [&](NetError error) {
        // Not yet on the multi handle: finish removes only what was added.
        m_transfers[task->taskIdentifier()] = std::move(transfer);
        finish(t, std::move(error));
    };

    if (task->m_cancelRequested) return fail(NetError{NetError::Code::Cancelled, {}, 0});
    if (m_stopping) return fail(NetError{NetError::Code::Cancelled, "the session was invalidated", 0});

    auto url = URL::parse(request.url);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
        return fail(
            NetError{NetError::Code::BadURL, "only http and https URLs with a host are supported", 0});
    bool https = url->scheme() == "https";
    if (!config.allowedHosts.empty() &&
        std::none_of(config.allowedHosts.begin(), config.allowedHosts.end(),
                     [&](const std::string& host) { return sameHostName(host, url->host()); }))
        return fail(NetError{NetError::Code::BadURL, "the host " + url->host() + " is not allowed", 0});
    t.origin = originOf(*url);
    t.plainRemoteOrigin = !https && !url->hasLoopbackHost();
    t.currentURL = request.url;

    t.easy.reset(curl_easy_init());
    if (!t.easy) return fail(NetError{NetError::Code::Unknown, "cannot create a transfer", 0});
    CURL* easy = t.easy.get();

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by followRedirect, never by the library, so that each hop is
    // checked; should the library ever follow one, an https request still cannot leave https.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");

    // Server certificates are always verified.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.trustedCertificateAuthorityFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, config.trustedCertificateAuthorityFile.c_str());

    // The identity goes only to its own host. Redirects are not followed for such
    // requests, so it can never be offered to the host a redirect names.
    std::optional<ClientCertificate> provided;
    if (https && config.clientCertificateProvider) {
        std::optional<NetError> why;
        provided = config.clientCertificateProvider(url->host(), &why);
        if (!provided && why) return fail(*why);
    }
    const ClientCertificate* identity =
        config.clientCertificateProvider ? (provided ? &*provided : nullptr)
                                         : (config.clientCertificate ? &*config.clientCertificate : nullptr);
    bool presentsIdentity = https && identity && identity->appliesTo(url->host());
    if (presentsIdentity) {
        // The library copies the archive and the password; nothing of them outlives the transfer.
        curl_blob blob{const_cast<char*>(identity->pkcs12().data()), identity->pkcs12().size(),
                       CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(easy, CURLOPT_KEYPASSWD, identity->password().c_str());
        t.followsRedirects = false;
    }

    double idleSeconds =
        request.timeoutInterval > 0 ? request.timeoutInterval : config.timeoutIntervalForRequest;
    if (idleSeconds <= 0) idleSeconds = 60;
    t.idleLimit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idleSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(idleSeconds * 1000));
    // The whole request's limit holds across its redirects, so it is kept here rather than
    // by the library, which would start it again at every hop.
    double wholeSeconds = config.timeoutIntervalForResource;
    if (task->m_kind != URLSessionTask::Kind::Download && config.timeoutIntervalForMemoryResource > 0)
        wholeSeconds = wholeSeconds > 0 ? std::min(wholeSeconds, config.timeoutIntervalForMemoryResource)
                                        : config.timeoutIntervalForMemoryResource;
    t.bodyLimit = request.maxResponseBodyBytes > 0
                      ? std::min(request.maxResponseBodyBytes, config.maxResponseBodyBytes)
                      : config.maxResponseBodyBytes;
    t.discardLimit = std::min(t.bodyLimit, config.maxDiscardedBodyBytes);
    // A download may store far more than an answer kept in memory, but not for days: its
    // whole limit is the time its largest allowed answer takes at the lowest average speed.
    if (task->m_kind == URLSessionTask::Kind::Download && config.minimumDownloadBytesPerSecond > 0) {
        const double fitting = idleSeconds + static_cast<double>(t.bodyLimit) /
                                                 static_cast<double>(config.minimumDownloadBytesPerSecond);
        wholeSeconds = wholeSeconds > 0 ? std::min(wholeSeconds, fitting) : fitting;
    }
    if (wholeSeconds > 0)
        t.deadline = Clock::now() +
                     std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wholeSeconds));

    // A resumable download continues its file when the server can tell it is the same
    // resource (If-Range with the validator it gave).
    if (task->m_kind == URLSessionTask::Kind::Download && task->m_resumeFile) {
        std::error_code ec;
        auto size = std::filesystem::file_size(*task->m_resumeFile, ec);
        if (!ec && size > 0 && !task->m_resumeValidator.empty())
            t.resumeOffset = static_cast<std::int64_t>(size);
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // Body.
    if (task->m_uploadFile) {
        t.uploadFile.reset(std::fopen(task->m_uploadFile->c_str(), "rb"));
        std::error_code ec;
        auto size = std::filesystem::file_size(*task->m_uploadFile, ec);
        if (!t.uploadFile || ec)
            return fail(
                NetError{NetError::Code::CannotReadFile, "cannot read " + task->m_uploadFile->string(), 0});
        t.uploadSize = static_cast<std::int64_t>(size);
        t.hasBody = true;
    } else if (task->m_kind == URLSessionTask::Kind::Upload || !task->m_uploadBody.empty()) {
        t.memoryBody = task->m_uploadBody;
        t.uploadSize = static_cast<std::int64_t>(t.memoryBody.size());
        t.hasBody = true;
    } else if (!request.httpBody.empty()) {
        t.memoryBody = request.httpBody;
        t.uploadSize = static_cast<std::int64_t>(t.memoryBody.size());
        t.hasBody = true;
    }
    t.method = request.httpMethod.empty() ? "GET" : request.httpMethod;
    if (t.hasBody) {
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &t);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, &t);
        task->m_expectedToSend = t.uploadSize;
    }
    setMethodAndHeaders(t, *url);

    // Download target: a temp file beside the destination (so the final move is a rename
    // within one folder), or in the session's temporary folder.
    if (task->m_kind == URLSessionTask::Kind::Download && task->m_resumeFile) {
        auto folder = task->m_resumeFile->parent_path();
        if (!folder.empty()) Sandbox::createFolder(folder);
        t.downloadPath = *task->m_resumeFile;
        // A file kept across launches under a fixed name: never written through a link.
        const int fd = Sandbox::openNoFollow(
            t.downloadPath, O_WRONLY | O_CREAT | (t.resumeOffset > 0 ? O_APPEND : O_TRUNC), 0666);
        t.downloadFile.reset(fd >= 0 ? ::fdopen(fd, t.resumeOffset > 0 ? "ab" : "wb") : nullptr);
        if (fd >= 0 && !t.downloadFile) ::close(fd);
        if (!t.downloadFile)
            return fail(
                NetError{NetError::Code::CannotWriteFile, "cannot open " + t.downloadPath.string(), 0});
    } else if (task->m_kind == URLSessionTask::Kind::Download) {
        std::filesystem::path folder;
        std::string name = "download-" + UUID::uuidString() + ".tmp";
        if (task->m_downloadDestination) {
            folder = task->m_downloadDestination->parent_path();
            name = "." + task->m_downloadDestination->filename().string() + "." + name;
        } else {
            folder = config.temporaryDirectory.empty() ? Sandbox::tmp() : config.temporaryDirectory;
        }
        if (!folder.empty()) Sandbox::createFolder(folder);
        t.downloadPath = folder / name;
        t.downloadFile.reset(std::fopen(t.downloadPath.c_str(), "wb"));
        if (!t.downloadFile)
            return fail(
                NetError{NetError::Code::CannotWriteFile, "cannot create a file in " + folder.string(), 0});
    }

    t.touch();
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK)
        return fail(NetError{NetError::Code::Unknown, "cannot start the transfer", 0});
    t.added = true;
    m_transfers[task->taskIdentifier()] = std::move(transfer);
}

void URLSessionEngine::setMethodAndHeaders(Transfer& t, const URL& url) {
    CURL* easy = t.easy.get();
    const auto& request = t.task->m_request;
    if (t.hasBody) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.uploadSize));
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method != "POST" ? t.method.c_str() : nullptr);
    } else if (t.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method != "GET" ? t.method.c_str() : nullptr);
    }

    // Headers: the session's, then the request's (a request header replaces a session
    // header of the same name). Another origin than the first URL's gets neither the
    // session's headers nor any of the request's own, but those describing its content.
    bool firstOrigin = originOf(url) == t.origin;
    curl_slist* list = nullptr;
    auto addHeader = [&](const std::string& name, const std::string& value) {
        std::string line = name + (value.empty() ? ";" : ": " + value);
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   line.end());
        list = curl_slist_append(list, line.c_str());
    };
    if (firstOrigin)
        for (const auto& [name, value] : m_configuration.httpAdditionalHeaders)
            if (!hasHeader(request.headers, name)) addHeader(name, value);
    for (const auto& [name, value] : request.headers)
        if (firstOrigin || isContentHeader(name)) addHeader(name, value);
    if (t.resumeOffset > 0) {
        addHeader("Range", "bytes=" + std::to_string(t.resumeOffset) + "-");
        addHeader("If-Range", t.task->m_resumeValidator);
    }
    list = curl_slist_append(list, "Expect:");
    t.headerList.reset(list);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
}

void URLSessionEngine::followRedirect(Transfer& t) {
    auto target = URL::parse(t.redirectTarget);
    CURL* easy = t.easy.get();
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
    t.added = false;
    if (!target) return finish(t, NetError{NetError::Code::RedirectRefused, "the redirect is not a URL", 0});
    ++t.redirects;
    // As browsers do: 303 asks for a GET, and so do 301 and 302 after a POST; 307 and 308
    // repeat the request, body and all.
    bool toGet = (t.redirectStatus == 303 && t.method != "HEAD") ||
                 ((t.redirectStatus == 301 || t.redirectStatus == 302) && t.method == "POST");
    if (toGet) {
        t.method = "GET";
        t.hasBody = false;
        t.task->m_expectedToSend = -1;
    } else if (t.hasBody) {
        t.memoryOffset = 0;
        if (t.uploadFile) std::fseek(t.uploadFile.get(), 0, SEEK_SET);
    }
    t.currentURL = t.redirectTarget;
    t.redirectTarget.clear();
    t.discardBody = false;
    t.response.headers.clear();
    curl_easy_setopt(easy, CURLOPT_URL, t.currentURL.c_str());
    setMethodAndHeaders(t, *target);
    t.touch();
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK)
        return finish(t, NetError{NetError::Code::Unknown, "cannot follow the redirect", 0});
    t.added = true;
}

void URLSessionEngine::postProgress(Transfer& t, bool force) {
    auto& task = *t.task;
    TransferProgress up = task.uploadProgress();
    TransferProgress down = task.downloadProgress();
    auto now = Clock::now();
    bool changed = up.completed != t.postedUp.completed || up.expected != t.postedUp.expected ||
                   down.completed != t.postedDown.completed || down.expected != t.postedDown.expected;
    if (!changed) return;
    bool finished = (up.expected >= 0 && up.completed == up.expected) ||
                    (down.expected >= 0 && down.completed == down.expected);
    if (!force && !finished && now - t.lastProgressPost < std::chrono::milliseconds(50)) return;
    bool upChanged = up.completed != t.postedUp.completed || up.expected != t.postedUp.expected;
    bool downChanged = down.completed != t.postedDown.completed || down.expected != t.postedDown.expected;
    t.postedUp = up;
    t.postedDown = down;
    // Posts made before any total is known do not hold back the first one that has it, so
    // a small transfer still reports a fraction before its end.
    if (up.expected > 0 || down.expected > 0) t.lastProgressPost = now;
    auto taskRef = t.task;
    bool hasUpload = up.expected > 0 || up.completed > 0;
    m_queue.async([taskRef, up, down, upChanged, downChanged, hasUpload] {
        if (upChanged && hasUpload) taskRef->deliverProgress(true, up);
        if (downChanged && (down.completed > 0 || down.expected >= 0)) taskRef->deliverProgress(false, down);
    });
}

void URLSessionEngine::finishWithCurlResult(Transfer& t, int result) {
    auto code = static_cast<CURLcode>(result);
    if (code == CURLE_OK) return finish(t, std::nullopt);
    std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    if (t.refusal) return finish(t, std::move(*t.refusal));
    if (t.discardTooLarge)
        return finish(t, NetError{NetError::Code::ResponseTooLarge,
                                  "a redirect's or error page's body passed its size limit", result});
    if (t.bodyTooLarge)
        return finish(t,
                      NetError{NetError::Code::ResponseTooLarge, "the answer passed the size limit", result});
    if (t.writeFailed) return finish(t, NetError{NetError::Code::CannotWriteFile, detail, result});
    if (code == CURLE_ABORTED_BY_CALLBACK && t.task->m_cancelRequested)
        return finish(t, NetError{NetError::Code::Cancelled, {}, result});
    finish(t, NetError{codeForCurl(code, detail), detail, result});
}

void URLSessionEngine::finish(Transfer& t, std::optional<NetError> error) {
    auto owned = std::move(m_transfers[t.task->taskIdentifier()]);
    m_transfers.erase(t.task->taskIdentifier());
    auto task = t.task;
    CURL* easy = t.easy.get();
    if (t.added) curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);

    std::optional<HTTPResponse> response;
    if (easy && t.sawStatusLine) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        if (status > 0) {
            t.response.statusCode = static_cast<int>(status);
            t.response.url = effective ? effective : task->m_request.url;
            response = std::move(t.response);
        }
    }

    std::optional<std::filesystem::path> location;
    if (t.downloadFile) {
        bool flushed = std::fflush(t.downloadFile.get()) == 0;
        // The file replaces the caller's; make its bytes durable before the rename.
        if (flushed && !error && task->m_downloadDestination)
            flushed = ::fsync(::fileno(t.downloadFile.get())) == 0;
        flushed = std::fclose(t.downloadFile.release()) == 0 && flushed;
        std::error_code ec;
        if (!error && !flushed)
            error = NetError{NetError::Code::CannotWriteFile, "cannot write the download", 0};
        if (task->m_resumeFile) {
            // The file stays: complete, or the bytes so far for the next attempt; unless the
            // answer passed the cap, when no later attempt can use them.
            if (!error && response && response->isSuccess()) location = t.downloadPath;
            if (error && error->code == NetError::Code::ResponseTooLarge)
                std::filesystem::remove(t.downloadPath, ec);
        } else if (!error && response) {
            if (task->m_downloadDestination) {
                if (response->isSuccess()) {
                    std::filesystem::rename(t.downloadPath, *task->m_downloadDestination, ec);
                    if (ec)
                        error = NetError{NetError::Code::CannotWriteFile,
                                         "cannot move the download into place: " + ec.message(), 0};
                    else
                        location = *task->m_downloadDestination;
                }
            } else {
                location = t.downloadPath;
            }
        }
        if (!location && !task->m_resumeFile) std::filesystem::remove(t.downloadPath, ec);
    }
    if (error) response.reset();
    t.uploadFile.reset();
    if (task->m_uploadFile && task->m_removeUploadFile) {
        std::error_code ec;
        std::filesystem::remove(*task->m_uploadFile, ec);
    }

    if (!error) {
        // The last progress shows the whole transfer.
        if (task->m_expectedToReceive.load() < 0) task->m_expectedToReceive = task->m_received.load();
        if (task->m_expectedToSend.load() >= 0) task->m_sent = task->m_expectedToSend.load();
    }
    postProgress(t, true);
    task->m_state = URLSessionTask::State::Completed;
    m_queue.async([task, location, response = std::move(response), error = std::move(error)]() mutable {
        task->deliverCompletion(std::move(location), std::move(response), std::move(error));
    });
    dispatch::endNetworkActivity();
}

} // namespace platform::net
