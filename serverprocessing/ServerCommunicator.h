#pragma once
// The two exchanges with the processing server, over the client-certificate session: the
// health check (GET, 5 s) and the multipart upload of the photo, with a bounded retry when
// the server accepts the upload but sends nothing back. Every exchange ends in exactly one
// completion on the main queue. The retry wait is scheduled on the run loop, never slept.

#include "platform/foundation/Value.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLSessionTask.h"
#include "serverprocessing/NetworkClient.h"
#include "serverprocessing/RequestBodyFormDataKeyValue.h"
#include "serverprocessing/ResponseStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class ServerCommunicator : public std::enable_shared_from_this<ServerCommunicator> {
public:
    using Progress = std::function<void(float)>;
    // The body (absent when none came) or why the upload failed.
    using UploadCompletion =
        std::function<void(std::optional<std::string> data, std::optional<ResponseDetail> error)>;

    // `client` null: the shared network client.
    static std::shared_ptr<ServerCommunicator> create(std::shared_ptr<NetworkClient> client = nullptr);
    explicit ServerCommunicator(std::shared_ptr<NetworkClient> client);
    ~ServerCommunicator();

    static constexpr std::size_t kMaxPingAnswerBytes = 64u << 10;

    // Set by the first healthy answer of the run; while set, health checks are skipped.
    static bool isServerHealthy;

    long maxRetry = 1;
    long retryDelay = 2;
    double pingTimeout = 5;
    // The most bytes an upload's answer may take (0: the session's cap).
    std::size_t maxAnswerBytes = 0;
    std::optional<int> responseStatusCode;
    std::shared_ptr<platform::net::URLSessionTask> uploadRequest;
    // Why the last health check said "not healthy".
    ResponseDetail lastPingFailure;

    void checkServerStatus(const std::string& url, std::function<void(bool healthy)> completion);
    void upload(const std::string& url, const std::vector<RequestBodyFormDataKeyValue>& formData,
                long attempt, Progress uploadProgress, Progress downloadProgress,
                UploadCompletion completion);
    void handleUploadResult(std::optional<std::string> data, std::optional<ResponseDetail> error,
                            long attempt);
    // Cancels the running upload (its completion reports Cancelled).
    void cancel();

    static void appendFormData(const std::vector<RequestBodyFormDataKeyValue>& formData,
                               platform::net::MultipartFormData& form);
    // JSON that is an object: its members; anything else (a fragment, not JSON): nullopt.
    static std::optional<platform::foundation::Dictionary> parseJSON(const std::string& bytes);

private:
    struct PendingUpload {
        std::string url;
        std::vector<RequestBodyFormDataKeyValue> formData;
        Progress uploadProgress, downloadProgress;
        UploadCompletion completion;
    };
    static bool connectedNow();
    void finishUpload(std::optional<std::string> data, std::optional<ResponseDetail> error);

    std::shared_ptr<NetworkClient> m_client;
    std::optional<PendingUpload> m_pending;
};

} // namespace tintora
