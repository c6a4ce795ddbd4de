/*
 * Runs the health check and the photo upload as tasks on the client's session, and moves each
 * result to the main queue before touching members or calling back. An upload is remembered in
 * m_pending until finishUpload hands its result to the caller; that stored copy is also what a
 * retry is sent from. Results pass from the task's callback to handleUploadResult, which finishes
 * at once or schedules another attempt. The health flag is static, so one good answer serves all
 * communicators.
 */
#include "serverprocessing/ServerCommunicator.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::net::HTTPResponse;
using platform::net::NetError;

bool ServerCommunicator::isServerHealthy = false;

// The object must be owned by a shared_ptr, as it is here: the check, the upload and the result
// handling call shared_from_this, which throws for an object without such an owner.
std::shared_ptr<ServerCommunicator> ServerCommunicator::create(std::shared_ptr<NetworkClient> client) {
    return std::make_shared<ServerCommunicator>(client ? std::move(client) : NetworkClient::shared());
}

ServerCommunicator::ServerCommunicator(std::shared_ptr<NetworkClient> client) : m_client(std::move(client)) {
    log::info("Event: ModelDataTransfer:: Initialized");
}

ServerCommunicator::~ServerCommunicator() {
    log::info("Event: ModelDataTransfer:: Deinitialized");
}

bool ServerCommunicator::connectedNow() {
    return vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected();
}

std::optional<platform::foundation::Dictionary> ServerCommunicator::parseJSON(const std::string& bytes) {
    std::string error;
    auto value = platform::foundation::Json::parse(std::string_view(bytes), &error);
    if (!value) {
        log::info("Event: ModelDataTransfer:: Ping Failed, ResponseDataJSONserializationFailure");
        return std::nullopt;
    }
    // The dictionary belongs to the local value, so it is returned as a copy. Valid JSON of
    // another kind, such as an array, gives nullopt without the log line above.
    if (const auto* dict = value->asDictionary()) return *dict;
    return std::nullopt;
}

// Asks the server for its health unless an earlier answer was good. In that case the completion
// runs before this method returns; otherwise it runs later on the main queue, so callers must cope
// with both orders.
void ServerCommunicator::checkServerStatus(const std::string& url, std::function<void(bool)> completion) {
    if (isServerHealthy) {
        log::info("PING>> didnot");
        if (completion) completion(true);
        return;
    }
    auto self = shared_from_this();
    auto fail = [self, completion](ResponseDetail why) {
        // Stored before the completion runs, so the caller can read the reason inside it. A
        // healthy answer does not clear it, so it has meaning only after a false result.
        self->lastPingFailure = why;
        if (completion) completion(false);
    };
    platform::net::URLRequest request(url);
    request.timeoutInterval = pingTimeout;
    // The health answer is a few bytes of JSON; nothing larger is kept.
    request.maxResponseBodyBytes = kMaxPingAnswerBytes;
    auto task =
        m_client->session().dataTask(request, [self, fail, completion](std::optional<HTTPResponse> response,
                                                                       std::optional<NetError> error) {
            // The session calls back on its own queue. The captured self keeps the communicator
            // alive until the answer has been handled, even if the caller has dropped it.
            dispatch::main().async([self, fail, completion, response = std::move(response), error] {
                // The checks go from transport to HTTP status to content, and each failure
                // returns, so the completion runs once and the later checks can rely on a usable
                // response.
                if (error) {
                    log::info("Event: ModelDataTransfer:: Server Down, " + error->description());
                    fail(ResponseDetail::fromNetError(*error, connectedNow()));
                    return;
                }
                if (!response || !response->isSuccess()) {
                    const int status = response ? response->statusCode : 0;
                    log::info(log::format(
                        "Event: ModelDataTransfer:: Server Down, Response status code was unacceptable: %d.",
                        status));
                    fail({ResponseCause::HTTPStatus, status});
                    return;
                }
                if (response->body.empty()) {
                    log::info("Event: ModelDataTransfer:: Ping Failed, ResponseDataNotFound");
                    fail({ResponseCause::ServerUnhealthy});
                    return;
                }
                auto json = parseJSON(response->body);
                if (!json) {
                    log::info("Event: ModelDataTransfer:: Ping Failed, ResponseDataJSONserializationFailure");
                    fail({ResponseCause::ServerUnhealthy});
                    return;
                }
                // Stays empty when the key is absent or its value is not a string, which then
                // counts as unhealthy.
                std::string status;
                if (auto it = json->find("status"); it != json->end() && it->second.asString())
                    status = *it->second.asString();
                log::info("Event: ModelDataTransfer:: Server status: " + status);
                // The match is exact, including case: "healthy" would be a failure.
                if (status == "Healthy") {
                    isServerHealthy = true;
                    if (completion) completion(true);
                } else {
                    fail({ResponseCause::ServerUnhealthy});
                }
            });
        });
    task->resume();
}

void ServerCommunicator::appendFormData(const std::vector<RequestBodyFormDataKeyValue>& formData,
                                        platform::net::MultipartFormData& form) {
    for (const auto& part : formData) {
        // The blob alone decides the kind of part: when it is empty, sValue is sent as a text
        // field and fileName and mimeType are not used.
        if (part.dBlobData.empty())
            form.append(part.sValue, part.sKey);
        else
            form.append(part.dBlobData, part.sKey, part.fileName, part.mimeType);
    }
}

// Sends one attempt. The attempt number is carried through the callback to handleUploadResult,
// which compares it with maxRetry.
void ServerCommunicator::upload(const std::string& url,
                                const std::vector<RequestBodyFormDataKeyValue>& formData, long attempt,
                                Progress uploadProgress, Progress downloadProgress,
                                UploadCompletion completion) {
    // Kept for a possible retry, which needs the form parts and callbacks again. The completion is
    // moved in here and is reached only through m_pending from now on.
    m_pending = PendingUpload{url, formData, uploadProgress, downloadProgress, std::move(completion)};
    auto self = shared_from_this();
    platform::net::MultipartFormData form;
    appendFormData(formData, form);
    platform::net::URLRequest request(url);
    request.httpMethod = "POST";
    request.maxResponseBodyBytes = maxAnswerBytes;
    auto task = m_client->session().uploadTask(
        request, form, [self, attempt](std::optional<HTTPResponse> response, std::optional<NetError> error) {
            dispatch::main().async([self, attempt, response = std::move(response), error] {
                // Cleared first, so an attempt that ends without a response does not show the code
                // of an earlier one.
                self->responseStatusCode.reset();
                if (response) self->responseStatusCode = response->statusCode;
                std::optional<ResponseDetail> failure;
                if (error) {
                    log::info("Event: ModelDataTransfer:: Upload Failed, " + error->description());
                    failure = ResponseDetail::fromNetError(*error, connectedNow());
                } else if (!response || !response->isSuccess()) {
                    const int status = response ? response->statusCode : 0;
                    log::info(log::format("Event: ModelDataTransfer:: Upload Failed, Response status code "
                                          "was unacceptable: %d.",
                                          status));
                    failure = ResponseDetail{ResponseCause::HTTPStatus, status};
                } else {
                    log::info("Event: ModelDataTransfer:: Upload successful");
                }
                std::optional<std::string> body;
                // An empty body on success becomes nullopt, which handleUploadResult takes as
                // accepted without an answer.
                if (!failure && response && !response->body.empty()) body = response->body;
                self->handleUploadResult(std::move(body), failure, attempt);
            });
        });
    task->setUploadProgressHandler([self, uploadProgress](const platform::net::TransferProgress& p) {
        const float f = static_cast<float>(p.fraction());
        // Only the computed fraction crosses to the main queue, so the callback does not depend on
        // the progress object outliving this call.
        dispatch::main().async([uploadProgress, f] {
            log::debug(log::format("Event: ModelDataTransfer:: upload progress %f", double(f)));
            if (uploadProgress) uploadProgress(f);
        });
    });
    task->setDownloadProgressHandler([self, downloadProgress](const platform::net::TransferProgress& p) {
        const float f = static_cast<float>(p.fraction());
        dispatch::main().async([downloadProgress, f] {
            log::debug(log::format("Event: ModelDataTransfer:: download progress%f", double(f)));
            if (downloadProgress) downloadProgress(f);
        });
    });
    uploadRequest = task;
    // Started last, when both progress handlers are set and cancel() can already reach the task.
    task->resume();
}

// Sorts an attempt into three outcomes: an error ends the upload without a retry, a body ends it
// with success, and neither leads to the delayed retry.
void ServerCommunicator::handleUploadResult(std::optional<std::string> data,
                                            std::optional<ResponseDetail> error, long attempt) {
    if (error) {
        finishUpload(std::nullopt, error);
        return;
    }
    if (data) {
        finishUpload(std::move(data), std::nullopt);
        return;
    }
    // Accepted without an answer: wait, then report or try once more. The wait is scheduled
    // so the screen stays responsive.
    auto self = shared_from_this();
    dispatch::main().after(double(retryDelay), [self, attempt] {
        // With maxRetry 1, attempt 0 gives 1 > 1, which is false, so attempt 1 is sent; if that is
        // empty too, 2 > 1 ends the upload. The caller then gets neither data nor error, after the
        // wait.
        if (attempt + 1 > self->maxRetry || !self->m_pending) {
            self->finishUpload(std::nullopt, std::nullopt);
            return;
        }
        // Copied out first, because upload takes the address and parts by reference and overwrites
        // m_pending, which would otherwise be the object they refer to.
        auto pending = *self->m_pending;
        self->upload(pending.url, pending.formData, attempt + 1, pending.uploadProgress,
                     pending.downloadProgress, pending.completion);
    });
}

void ServerCommunicator::finishUpload(std::optional<std::string> data, std::optional<ResponseDetail> error) {
    // No pending upload means the result was already delivered, so a second call does nothing.
    if (!m_pending) return;
    // The completion is taken out and m_pending cleared before the call, so a completion that
    // starts a new upload does not have its pending record wiped afterwards.
    auto completion = std::move(m_pending->completion);
    m_pending.reset();
    if (completion) completion(std::move(data), error);
}

void ServerCommunicator::cancel() {
    // Does nothing before the first upload, when there is no task yet.
    if (uploadRequest) uploadRequest->cancel();
}

} // namespace tintora
