/*
 * Runs URLSession against an HTTP server inside the test process and checks what its tasks hand
 * back: responses, errors, progress, files and the thread they arrive on. The fixture registers
 * the routes, starts the server and opens the gate before stopping it again. A typical test builds
 * a session, creates a task whose completion writes into locals, resumes it and pumps the main run
 * loop until a flag is set. Handlers run outside the test's thread, so the received form parts sit
 * behind a mutex, and the gate holds back the /slow answer.
 */
#include "platform/net/URLSession.h"

#include "NetTestSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <fstream>
#include <iterator>

using namespace platform::net;
using namespace platform::foundation;
using net_test::Gate;
using net_test::LocalServer;
using net_test::runMainUntil;

namespace {

// What one completion delivered. The fields are plain, without atomics or a lock, so this suits
// completions that run on the main queue; the delegate queue test uses atomics instead.
struct DataResult {
    bool done = false;
    int calls = 0;
    bool onMainThread = false;
    std::optional<HTTPResponse> response;
    std::optional<NetError> error;
};

// Builds a completion that keeps a reference to `result`, not a copy, so the result must still
// exist and must not have moved when the completion runs.
URLSessionTask::DataCompletion recordInto(DataResult& result) {
    return [&result](std::optional<HTTPResponse> response, std::optional<NetError> error) {
        // Counted rather than just flagged, so that a completion delivered twice shows up as 2 in
        // the cancel test.
        ++result.calls;
        result.done = true;
        result.onMainThread = RunLoop::main().isMainThread();
        result.response = std::move(response);
        result.error = std::move(error);
    };
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing it with the expected contents fails.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class URLSessionTest : public net_test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Routes are registered before start(), so no request can reach the server while its table
        // is still being filled.
        auto& s = server.server();
        s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            // The request's headers come back as response headers, which lets a test see what the
            // session really put on the wire.
            res.set_header("X-Echo-Agent", req.get_header_value("User-Agent"));
            res.set_header("X-Echo-Token", req.get_header_value("X-Token"));
            res.set_content("hello world", "text/plain; charset=utf-8");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body,
                            "text/plain");
        });
        s.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.body, "text/plain");
        });
        s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler writes formFiles on a server thread while the test reads it on its own,
            // so both sides take this mutex.
            std::lock_guard lock(mutex);
            formFiles = req.files;
            res.set_content("got " + std::to_string(req.files.size()), "text/plain");
        });
        s.Get("/blob", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(blob, "application/octet-stream");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Blocks until the test or TearDown opens the gate. That keeps a request in flight for
            // as long as the cancel, timeout and session destruction tests need it.
            gate.wait();
            res.set_content("late", "text/plain");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.start();
    }
    void TearDown() override {
        // The gate has to open first: a /slow handler still waiting there could not return, and
        // stopping the server would have a stuck handler to deal with.
        gate.open();
        server.stop();
        NetTest::TearDown();
    }

    // Repeatable test bytes: index 0 gives 7, index 1 gives 38, index 8 gives 255 and index 9
    // wraps to 30. Since 31 is odd, a run of 256 bytes holds each value once, including a zero at
    // index 231, so code that treats the body as text or as a C string would damage it visibly.
    static std::string makeBlob(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
        return bytes;
    }

    LocalServer server;
    Gate gate;
    std::mutex mutex;
    httplib::MultipartFormDataMap formFiles;
    // 3145745 bytes. The odd size cannot be a whole number of power-of-two chunks, so a transfer
    // has to handle a short last piece.
    std::string blob = makeBlob(3 * 1024 * 1024 + 17);
};

TEST_F(URLSessionTest, GetDeliversStatusBodyAndHeadersOnTheMainQueue) {
    URLSessionConfiguration config;
    // Session-wide headers. User-Agent reaches the server unchanged, while X-Token is overridden
    // by the request below.
    config.httpAdditionalHeaders = {{"User-Agent", "Tintora/1.0"}, {"X-Token", "session"}};
    URLSession session(config);
    DataResult result;
    URLRequest request(server.url("/hello"));
    request.setValue("request", "X-Token"); // replaces the session's value
    auto task = session.dataTask(request, recordInto(result));
    // Creating a task does not start it; resume() does.
    EXPECT_EQ(task->state(), URLSessionTask::State::Suspended);
    task->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));

    EXPECT_TRUE(result.onMainThread);
    // The streamed message is evaluated only when the assertion fails, that is when an error
    // exists, so the dereference is valid.
    ASSERT_FALSE(result.error) << result.error->description();
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->body, "hello world");
    // The server sent "text/plain; charset=utf-8"; mimeType() leaves out the parameter.
    EXPECT_EQ(result.response->mimeType(), "text/plain");
    // The server set this as X-Echo-Agent; the lower-case lookup shows that field names match
    // without regard to case.
    EXPECT_EQ(result.response->valueForHTTPHeaderField("x-echo-agent"), "Tintora/1.0");
    EXPECT_EQ(result.response->valueForHTTPHeaderField("X-Echo-Token"), "request");
    EXPECT_EQ(task->state(), URLSessionTask::State::Completed);
}

TEST_F(URLSessionTest, HttpErrorStatusIsAResponseNotAnError) {
    URLSession session;
    DataResult result;
    session.dataTask(URLRequest(server.url("/missing")), recordInto(result))->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    // The server did answer, so a 404 arrives as a response with its body and the error stays
    // empty. Callers have to look at isSuccess() or the status code.
    EXPECT_FALSE(result.error);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 404);
    EXPECT_FALSE(result.response->isSuccess());
    EXPECT_EQ(result.response->body, "not here");
}

TEST_F(URLSessionTest, RedirectsAreFollowed) {
    URLSession session;
    DataResult result;
    session.dataTask(URLRequest(server.url("/redirect")), recordInto(result))->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->body, "hello world");
    // The url is that of the final hop, not the one requested.
    EXPECT_EQ(result.response->url, server.url("/hello"));
}

TEST_F(URLSessionTest, PostAndPutSendTheBodyAndHeaders) {
    URLSession session;
    // Both tasks run on one session at the same time, so the wait below needs both flags.
    DataResult post, put;
    URLRequest postRequest(server.url("/echo"));
    postRequest.httpMethod = "POST";
    postRequest.httpBody = "{\"a\":1}";
    postRequest.setValue("application/json", "Content-Type");
    session.dataTask(postRequest, recordInto(post))->resume();
    URLRequest putRequest(server.url("/echo"));
    putRequest.httpMethod = "PUT";
    // The upload task takes its body as an argument, while the data task above takes it from
    // httpBody. The PUT route leaves Content-Type out of its echo because this request sets none.
    session.uploadTask(putRequest, std::string("raw bytes"), recordInto(put))->resume();
    ASSERT_TRUE(runMainUntil([&] { return post.done && put.done; }));
    ASSERT_TRUE(post.response && put.response);
    EXPECT_EQ(post.response->body, "POST application/json {\"a\":1}");
    EXPECT_EQ(put.response->body, "PUT raw bytes");
}

TEST_F(URLSessionTest, MultipartUploadIsParsedByTheServerAndReportsUploadProgress) {
    URLSession session;
    MultipartFormData form;
    // Without a file name or type this is a plain field, and the server must see both as empty.
    // The two other parts carry a file name.
    form.append("abc", "text");
    std::string photo = makeBlob(200 * 1024);
    form.append(photo, "data", std::string("photo.jpeg"), std::string("image/jpeg"));
    auto onDisk = root() / "notes.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before appendFile() looks at it.
    std::ofstream(onDisk) << "from disk";
    ASSERT_TRUE(form.appendFile(onDisk, "notes", std::string("notes.txt"), std::nullopt));

    DataResult result;
    std::vector<TransferProgress> progress;
    auto task = session.uploadTask(URLRequest(server.url("/form")), form, recordInto(result));
    // Installed before resume(), so no progress can be reported before the handler is in place.
    task->setUploadProgressHandler([&](const TransferProgress& p) {
        EXPECT_TRUE(RunLoop::main().isMainThread());
        EXPECT_FALSE(result.done) << "progress after completion";
        progress.push_back(p);
    });
    task->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    ASSERT_TRUE(result.response);
    // The server counted three parts: text, data and notes.
    EXPECT_EQ(result.response->body, "got 3");

    std::lock_guard lock(mutex);
    // The map allows repeated names, so the count also shows that the part was not sent twice.
    ASSERT_EQ(formFiles.count("text"), 1u);
    EXPECT_EQ(formFiles.find("text")->second.content, "abc");
    EXPECT_EQ(formFiles.find("text")->second.filename, "");
    EXPECT_EQ(formFiles.find("text")->second.content_type, "");
    const auto& file = formFiles.find("data")->second;
    EXPECT_EQ(file.filename, "photo.jpeg");
    EXPECT_EQ(file.content_type, "image/jpeg");
    EXPECT_EQ(file.content, photo);
    EXPECT_EQ(formFiles.find("notes")->second.content, "from disk");

    ASSERT_FALSE(progress.empty());
    // The expected total is the whole encoded form, with boundaries and part headers, and not just
    // the 204800 photo bytes plus the two small parts.
    EXPECT_EQ(progress.back().expected, static_cast<std::int64_t>(form.contentLength()));
    EXPECT_EQ(progress.back().completed, progress.back().expected);
    // Starts at 1 to compare with the previous report; a single report passes as it is. Equal
    // neighbours are allowed, going backwards is not.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].completed, progress[i - 1].completed);
}

TEST_F(URLSessionTest, LargeFormIsStreamedFromATemporaryFileThatIsRemovedAfterwards) {
    URLSession session;
    MultipartFormData form;
    // The part alone is 1000 bytes over the threshold, so the encoded form is above it whatever
    // the boundaries and headers add.
    std::string big = makeBlob(MultipartFormData::kEncodingMemoryThreshold + 1000);
    form.append(big, "data", std::string("big.bin"), std::string("application/octet-stream"));
    DataResult result;
    session.uploadTask(URLRequest(server.url("/form")), form, recordInto(result))->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    ASSERT_TRUE(result.response) << result.error->description();
    EXPECT_EQ(result.response->body, "got 1");
    {
        std::lock_guard lock(mutex);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary content.
        EXPECT_TRUE(formFiles.find("data")->second.content == big);
    }
    auto tmp = Sandbox::tmp();
    // The temporary directory may not exist at all; if it does, nothing may be left in it.
    EXPECT_TRUE(!std::filesystem::exists(tmp) || std::filesystem::is_empty(tmp));
}

// The downloaded file is on loan: it can be read inside the completion and is gone afterwards, so
// the test copies its contents there and checks the path later.
TEST_F(URLSessionTest, DownloadHandsOverATemporaryFileWithProgressReachingTheTotal) {
    URLSession session;
    std::optional<std::filesystem::path> location;
    std::string contents;
    bool done = false;
    std::vector<TransferProgress> progress;
    auto task =
        session.downloadTask(URLRequest(server.url("/blob")),
                             [&](std::optional<std::filesystem::path> file,
                                 std::optional<HTTPResponse> response, std::optional<NetError> error) {
                                 // Set before the assertions, because a failing ASSERT returns
                                 // from this lambda at once and the wait below would otherwise run
                                 // until it gives up.
                                 done = true;
                                 ASSERT_FALSE(error) << error->description();
                                 ASSERT_TRUE(response && file);
                                 EXPECT_EQ(response->statusCode, 200);
                                 // The bytes went to the file, so the response carries the status
                                 // and headers but no body.
                                 EXPECT_TRUE(response->body.empty());
                                 location = file;
                                 contents = readAll(*file);
                             });
    task->setDownloadProgressHandler([&](const TransferProgress& p) { progress.push_back(p); });
    task->resume();
    ASSERT_TRUE(runMainUntil([&] { return done; }));
    EXPECT_TRUE(contents == blob);
    ASSERT_TRUE(location);
    EXPECT_FALSE(std::filesystem::exists(*location)) << "the temp file is removed after the completion";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().completed, static_cast<std::int64_t>(blob.size()));
    EXPECT_EQ(progress.back().expected, static_cast<std::int64_t>(blob.size()));
    EXPECT_DOUBLE_EQ(progress.back().fraction(), 1.0);
    // The task still holds its last progress after it has ended, so it can be asked without a
    // handler.
    EXPECT_EQ(task->downloadProgress().completed, static_cast<std::int64_t>(blob.size()));
}

TEST_F(URLSessionTest, DownloadToDestinationReplacesItOnlyOnSuccess) {
    URLSession session;
    auto folder = root() / "Packs";
    std::filesystem::create_directories(folder);
    auto destination = folder / "pack.zip";
    // Existing contents that must survive the failed download and be replaced by the successful
    // one.
    std::ofstream(destination) << "old";

    struct Case {
        std::string path;
        bool moved;
    };
    // The order matters: /missing runs first, while the file still holds "old". A 404 gives a
    // response but no location and leaves the file alone; /blob then gives a location and the new
    // contents.
    for (const Case& c : {Case{"/missing", false}, Case{"/blob", true}}) {
        SCOPED_TRACE(c.path);
        bool done = false;
        std::optional<std::filesystem::path> location;
        std::optional<HTTPResponse> answer;
        session
            .downloadTask(URLRequest(server.url(c.path)), destination,
                          [&](std::optional<std::filesystem::path> file, std::optional<HTTPResponse> response,
                              std::optional<NetError>) {
                              done = true;
                              location = file;
                              answer = response;
                          })
            ->resume();
        ASSERT_TRUE(runMainUntil([&] { return done; }));
        // Both cases must bring a response, since the 404 is an answer from the server too.
        ASSERT_TRUE(answer);
        EXPECT_EQ(location.has_value(), c.moved);
        EXPECT_TRUE(readAll(destination) == (c.moved ? blob : std::string("old")));
        // Nothing but the destination is left in the folder.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);
    }
}

TEST_F(URLSessionTest, CancelEndsARunningOrSuspendedTaskWithCancelledExactlyOnce) {
    URLSession session;
    DataResult running, suspended;
    auto task = session.dataTask(URLRequest(server.url("/slow")), recordInto(running));
    task->resume();
    // Waits until the handler is inside the gate, so cancel() hits a request that is really in
    // flight and not one still about to start.
    ASSERT_TRUE(runMainUntil([&] { return gate.waiting() == 1; }));
    task->cancel();
    // A second cancel must not produce a second completion.
    task->cancel();
    auto idle = session.dataTask(URLRequest(server.url("/hello")), recordInto(suspended));
    // This task was never resumed, yet cancelling it must still call its completion.
    idle->cancel();
    idle->resume(); // too late: it already ended
    ASSERT_TRUE(runMainUntil([&] { return running.done && suspended.done; }));
    // Lets the /slow handler send its answer after the cancel. Were it still delivered, calls
    // would become 2 or a response would appear in the checks below.
    gate.open();
    dispatch::settle();

    for (auto* result : {&running, &suspended}) {
        EXPECT_EQ(result->calls, 1);
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, NetError::Code::Cancelled);
        EXPECT_FALSE(result->response);
    }
    EXPECT_EQ(task->state(), URLSessionTask::State::Completed);
}

TEST_F(URLSessionTest, ARequestWithoutProgressTimesOut) {
    URLSessionConfiguration config;
    // In seconds. This test does not open the gate, so the timeout is what ends the request;
    // TearDown releases the handler later.
    config.timeoutIntervalForRequest = 0.2;
    URLSession session(config);
    DataResult result;
    session.dataTask(URLRequest(server.url("/slow")), recordInto(result))->resume();
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, NetError::Code::TimedOut);
    EXPECT_FALSE(result.response);
}

TEST_F(URLSessionTest, TransportFailuresMapToTheirCodes) {
    // A port nobody listens on: bind a server, note its port, stop it.
    LocalServer closed;
    closed.start();
    // The URL is taken while the server is running, because the port is known then; after stop() a
    // connection to it is refused.
    std::string refused = closed.url("/x");
    closed.stop();

    URLSessionConfiguration config;
    // The blob is 3145745 bytes, far above this limit, so that download fails as too large. The
    // three other cases fail before a body arrives.
    config.maxResponseBodyBytes = 1024;
    URLSession session(config);
    struct Case {
        std::string url;
        NetError::Code code;
    };
    std::vector<Case> cases = {
        {refused, NetError::Code::CannotConnectToHost},
        {"ftp://127.0.0.1/file", NetError::Code::BadURL},
        {"not a url", NetError::Code::BadURL},
        {server.url("/blob"), NetError::Code::ResponseTooLarge},
    };
    // Sized once, up front: the completions hold references to the elements, and growing the
    // vector later could move them.
    std::vector<DataResult> results(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        session.dataTask(URLRequest(cases[i].url), recordInto(results[i]))->resume();
    ASSERT_TRUE(runMainUntil([&] {
        return std::all_of(results.begin(), results.end(), [](const DataResult& r) { return r.done; });
    }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        ASSERT_TRUE(results[i].error);
        EXPECT_EQ(results[i].error->code, cases[i].code) << results[i].error->description();
        EXPECT_FALSE(results[i].response);
    }
}

TEST_F(URLSessionTest, CompletionsRunOnTheGivenDelegateQueue) {
    auto queue = dispatch::makeSerial("NetTestDelegateQueue");
    // Atomics, because the completion writes on the delegate queue while the test polls from its
    // own thread. onQueue is stored before done, so it is final once done reads true.
    std::atomic<bool> done{false};
    std::atomic<bool> onQueue{false};
    {
        // The session gets a plain pointer to the queue, so the queue must outlive it; the inner
        // block ends the session first.
        URLSession session(URLSessionConfiguration{}, queue.get());
        session
            .dataTask(URLRequest(server.url("/hello")),
                      [&](std::optional<HTTPResponse> response, std::optional<NetError>) {
                          onQueue = queue->isCurrent() && response && response->body == "hello world";
                          done = true;
                      })
            ->resume();
        ASSERT_TRUE(runMainUntil([&] { return done.load(); }));
    }
    EXPECT_TRUE(onQueue);
}

TEST_F(URLSessionTest, DestroyingTheSessionCancelsWhatStillRuns) {
    // Declared outside the block because the completion may run after the session is gone.
    DataResult result;
    {
        URLSession session;
        session.dataTask(URLRequest(server.url("/slow")), recordInto(result))->resume();
        ASSERT_TRUE(runMainUntil([&] { return gate.waiting() == 1; }));
    }
    // The gate is still closed here, so the completion can only come from the session's destructor
    // and not from a server answer.
    ASSERT_TRUE(runMainUntil([&] { return result.done; }));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, NetError::Code::Cancelled);
}

} // namespace
