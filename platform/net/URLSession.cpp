/*
 * Builds data, upload and download tasks that share one engine, which holds the configuration.
 * Every factory method goes through makeTask(), which gives the task its number, engine and
 * callback queue, and then fills in the fields its kind needs, such as a body, a file or a
 * completion. The factories do not start anything; the caller has to resume the task. Invalidating
 * or destroying the session cancels through the engine.
 */
#include "platform/net/URLSession.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/net/URLSessionEngine.h"

namespace platform::net {

using namespace platform::foundation;

URLSession& URLSession::shared() {
    // Never destroyed: transfers may still be finishing while the process exits.
    static URLSession* session = new URLSession();
    return *session;
}

// The session keeps only a pointer to the queue, so a queue given here must outlive it. Without
// one the main queue is used.
URLSession::URLSession(URLSessionConfiguration configuration, dispatch::Queue* delegateQueue)
    : m_queue(delegateQueue ? delegateQueue : &dispatch::main()) {
    m_engine = std::make_shared<URLSessionEngine>(std::move(configuration), *m_queue);
}

URLSession::~URLSession() {
    // The engine is shared with the tasks at their creation, so letting go of the session's
    // pointer might not end it; this call does the cancelling.
    m_engine->invalidateAndCancel();
}

const URLSessionConfiguration& URLSession::configuration() const {
    return m_engine->configuration();
}

void URLSession::invalidateAndCancel() {
    m_engine->invalidateAndCancel();
}

// Numbers rise by one with each task of this session, so two sessions can hand out the same
// identifier.
std::shared_ptr<URLSessionTask> URLSession::makeTask(URLSessionTask::Kind kind, URLRequest request) {
    std::shared_ptr<URLSessionTask> task(
        new URLSessionTask(m_nextIdentifier++, kind, std::move(request), m_engine));
    task->m_queue = m_queue;
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(URLRequest request,
                                                     URLSessionTask::DataCompletion completion) {
    auto task = makeTask(URLSessionTask::Kind::Data, std::move(request));
    task->m_dataCompletion = std::move(completion);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, std::string body,
                                                       URLSessionTask::DataCompletion completion) {
    // An upload carries a body, so an empty method or the default GET becomes POST. A method set
    // on purpose, such as PUT, is kept.
    if (request.httpMethod.empty() || request.httpMethod == "GET") request.httpMethod = "POST";
    auto task = makeTask(URLSessionTask::Kind::Upload, std::move(request));
    task->m_uploadBody = std::move(body);
    task->m_dataCompletion = std::move(completion);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, const std::filesystem::path& file,
                                                       URLSessionTask::DataCompletion completion) {
    if (request.httpMethod.empty() || request.httpMethod == "GET") request.httpMethod = "POST";
    auto task = makeTask(URLSessionTask::Kind::Upload, std::move(request));
    // Only the path is stored here, so the file has to stay in place until the task has read it.
    task->m_uploadFile = file;
    task->m_dataCompletion = std::move(completion);
    return task;
}

// Chooses between the two overloads above by size: a small form is encoded in memory, a larger one
// is written to a temporary file first so that its body need not be held in memory as a whole.
std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, const MultipartFormData& form,
                                                       URLSessionTask::DataCompletion completion) {
    bool hasType = false;
    for (const auto& [name, value] : request.headers) {
        std::string lowered;
        // Header names ignore case, so "content-type" set by the caller counts too. The cast
        // matters because tolower is undefined for negative char values.
        for (char c : name)
            lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        hasType = hasType || lowered == "content-type";
    }
    // setValue() appends without replacing, so adding the type unconditionally could send the
    // header twice.
    if (!hasType) request.setValue(form.contentType(), "Content-Type");

    std::string error;
    // A form of exactly the threshold size is still encoded in memory.
    if (form.contentLength() <= MultipartFormData::kEncodingMemoryThreshold) {
        auto body = form.encode(&error);
        if (body) return uploadTask(std::move(request), std::move(*body), std::move(completion));
    } else {
        auto folder =
            configuration().temporaryDirectory.empty() ? Sandbox::tmp() : configuration().temporaryDirectory;
        Sandbox::createFolder(folder);
        // The fresh UUID keeps uploads that run at the same time from writing to the same file.
        auto file = folder / ("upload-" + UUID::uuidString() + ".form");
        if (form.writeEncodedData(file, &error)) {
            auto task = uploadTask(std::move(request), file, std::move(completion));
            // Marks the file as a temporary one of this task; the file overload does not set this,
            // since there the file belongs to the caller.
            task->m_removeUploadFile = true;
            return task;
        }
    }
    // The form cannot be sent: the task fails as soon as it is resumed.
    auto task = uploadTask(std::move(request), std::string(), std::move(completion));
    task->m_uploadFile = std::filesystem::path();
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(URLRequest request,
                                                         URLSessionTask::DownloadCompletion completion) {
    auto task = makeTask(URLSessionTask::Kind::Download, std::move(request));
    task->m_downloadCompletion = std::move(completion);
    return task;
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(URLRequest request,
                                                         const std::filesystem::path& destination,
                                                         URLSessionTask::DownloadCompletion completion) {
    auto task = downloadTask(std::move(request), std::move(completion));
    task->m_downloadDestination = destination;
    return task;
}

// Sets no destination, only the partial file to continue and the validator that its bytes belong
// to. TransferQueue passes an empty validator for a transfer that has had no answer yet.
std::shared_ptr<URLSessionTask>
URLSession::resumableDownloadTask(URLRequest request, const std::filesystem::path& partialFile,
                                  const std::string& validator,
                                  URLSessionTask::DownloadCompletion completion) {
    auto task = downloadTask(std::move(request), std::move(completion));
    task->m_resumeFile = partialFile;
    task->m_resumeValidator = validator;
    return task;
}

} // namespace platform::net
