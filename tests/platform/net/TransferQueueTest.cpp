/*
 * Runs a transfer queue against a local pack server to check what survives when a queue is
 * destroyed in the middle of a download. The first queue leaves a JSON record and a partial file
 * in its folder; a second queue with the same configuration picks them up on attach and either
 * continues with a range request or starts again. The delegate collects the outcomes, and the
 * server's log shows which requests were really made. In the end, success and failure alike must
 * leave the folder empty.
 */
#include "platform/net/TransferQueue.h"
#include "platform/foundation/Json.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/PackServer.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::net;
namespace fs = std::filesystem;
namespace dispatch = platform::foundation::dispatch;

// Collects the queue's callbacks under a mutex, since they may come from another thread than the
// test's. The tests read the vectors directly, after the work has settled or the queue is gone.
struct TransferEvents : TransferQueueDelegate {
    std::mutex mutex;
    std::vector<std::string> resumed, failed;
    std::vector<std::string> finishedBodies;
    std::vector<platform::foundation::Dictionary> finishedPayloads;
    void transferDidResume(const TransferRecord& r) override {
        std::lock_guard lock(mutex);
        resumed.push_back(r.url);
    }
    // The file is read during the callback because the queue's folder is expected to be empty
    // afterwards. Reading comes before locking, so the mutex is held only for the two appends.
    void transferDidFinish(const TransferRecord& r, const fs::path& file) override {
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::lock_guard lock(mutex);
        finishedBodies.push_back(body);
        finishedPayloads.push_back(r.payload);
    }
    void transferDidFail(const TransferRecord&, const std::string& reason) override {
        std::lock_guard lock(mutex);
        failed.push_back(reason);
    }
};

class TransferQueueTest : public net_test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        served = root() / "served";
        fs::create_directories(served);
        body.resize(200000);
        // The i / 1000 term shifts the pattern at every thousandth byte, so pieces joined at a
        // wrong offset are likely to show. For example, body[1] is 'h', and body[1000] is 7001 %
        // 26 = 7, again 'h', where the plain pattern would give 'g'.
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
        std::ofstream(served / "Autumn.zip", std::ios::binary) << body;
    }
    TransferQueue::Configuration config() const {
        TransferQueue::Configuration c;
        // Both queues of a test use this same identifier, so the second can find what the first
        // left behind.
        c.identifier = "Test-Queue";
        c.session.trustedCertificateAuthorityFile = test_support::PackServer::caFile();
        return c;
    }
    // The record of the only transfer, as written on disk.
    std::optional<TransferRecord> recordOnDisk(const fs::path& folder) {
        // With the error code, a folder that does not exist yet gives an empty listing instead of
        // an exception. An unreadable or unparsable record is skipped too, so the polling caller
        // simply tries again.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".json")
                if (auto bytes = platform::foundation::Sandbox::readFile(e.path()))
                    if (auto v = platform::foundation::Json::parse(*bytes))
                        return TransferRecord::fromValue(*v);
        return std::nullopt;
    }
    // Stops a queue once the server has sent 40 % and the record shows bytes and a
    // validator; answers the bytes recorded.
    std::int64_t interruptAtFortyPercent(test_support::PackServer& server,
                                         const std::shared_ptr<TransferEvents>& events) {
        // 200000 * 4 / 10 makes the server pause after 80000 bytes.
        server.holdAfter(static_cast<std::int64_t>(body.size() * 4 / 10));
        auto queue = std::make_unique<TransferQueue>(config(), events);
        queue->enqueue(server.url("/Autumn.zip"), {{"filterGroupName", std::string("Autumn")}});
        const auto folder = queue->folder();
        std::int64_t bytes = 0;
        // All three conditions are needed: the hold keeps the transfer unfinished, the byte count
        // gives a place to resume from, and the validator lets the next request ask whether the
        // file is still the same.
        EXPECT_TRUE(net_test::runMainUntil([&] {
            auto r = recordOnDisk(folder);
            if (r) bytes = r->bytes;
            return server.isHolding() && r && r->bytes > 0 && !r->validator.empty();
        }));
        queue.reset(); // the app ends; the record and the partial file stay
        // Released only once the queue is gone; the other way round, the first transfer could run
        // to its end and leave nothing to resume.
        server.release();
        return bytes;
    }

    fs::path served;
    std::string body;
};

TEST_F(TransferQueueTest, ResumesAnInterruptedTransferWithRangeAtTheNextAttach) {
    test_support::PackServer server(served);
    auto events = std::make_shared<TransferEvents>();
    const std::int64_t recorded = interruptAtFortyPercent(server, events);
    ASSERT_GT(recorded, 0);
    EXPECT_TRUE(events->finishedBodies.empty());

    TransferQueue next(config(), events);
    // Creating the queue does not list the leftover record as pending; attach is what takes it up.
    ASSERT_EQ(next.pending().size(), 0u);
    next.attach();
    dispatch::settle();
    ASSERT_EQ(events->finishedBodies.size(), 1u);
    EXPECT_EQ(events->finishedBodies[0], body);
    EXPECT_EQ(events->finishedPayloads[0].at("filterGroupName").toString(), "Autumn");
    EXPECT_EQ(events->resumed.size(), 1u);
    auto log = server.log();
    // Entry 0 is the interrupted request and entry 1 the resumed one.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[1].range.rfind("bytes=", 0), 0u);
    // The range may start later than the recorded count, because the partial file can be ahead of
    // the last record written. Skipping the six characters of "bytes=" leaves, say, "65536-",
    // which stoll reads as 65536.
    EXPECT_GE(std::stoll(log[1].range.substr(6)), recorded);
    EXPECT_EQ(log[1].ifRange, test_support::PackServer::etagFor(served / "Autumn.zip"));
    EXPECT_TRUE(next.pending().empty());
    EXPECT_TRUE(fs::is_empty(next.folder())); // record and partial file are gone
}

TEST_F(TransferQueueTest, StartsOverWhenTheServerAnswersTheWholeFile) {
    test_support::PackServer server(served);
    auto events = std::make_shared<TransferEvents>();
    interruptAtFortyPercent(server, events);
    // The pack changed on the server: If-Range no longer matches, so the answer is 200.
    std::string changed = body;
    // The length stays the same and only byte 10 changes, from 's' to '#', so size cannot reveal
    // the new version. A result that kept the old beginning would lack the '#'.
    changed[10] = '#';
    std::ofstream(served / "Autumn.zip", std::ios::binary) << changed;
    TransferQueue next(config(), events);
    next.attach();
    dispatch::settle();
    ASSERT_EQ(events->finishedBodies.size(), 1u);
    EXPECT_EQ(events->finishedBodies[0], changed);
    EXPECT_EQ(server.log().back().status, 200);
}

TEST_F(TransferQueueTest, AFailedTransferIsReportedOnceAndForgotten) {
    test_support::PackServer server(served);
    auto events = std::make_shared<TransferEvents>();
    TransferQueue queue(config(), events);
    queue.enqueue(server.url("/Missing.zip"), {});
    dispatch::settle();
    ASSERT_EQ(events->failed.size(), 1u);
    // The reason must carry the HTTP status, so the delegate can tell what went wrong from the
    // text alone.
    EXPECT_NE(events->failed[0].find("404"), std::string::npos);
    EXPECT_TRUE(events->finishedBodies.empty());
    EXPECT_TRUE(queue.pending().empty());
    EXPECT_TRUE(fs::is_empty(queue.folder()));
    EXPECT_EQ(server.log().size(), 1u); // no retry
}

} // namespace
