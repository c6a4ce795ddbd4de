// Colourisation against the test's processing server: the upload as it goes out, the answer
// on the server's colour map, and every way a request can fail, each ending in one
// completion whose cause the alert names.

#include "tests/serverprocessing/ServerFixture.h"

#include "platform/foundation/RunLoop.h"
#include "serverprocessing/ColorizationRouter.h"

#include <chrono>
#include <regex>
#include <thread>

namespace tintora::testing {
namespace {

using test_support::ProcessingServer;

// Sends colourisation requests through the fixture's colorize() and checks both ends of each
// exchange: the outcome the client reports, and the counters and last upload kept by the test
// server. The first test follows one good request from scaling to the coloured answer, then sends
// a second to see the health check skipped. The second test runs a table of failures, where each
// row changes one setting or server mode. Settings, server modes and the static health flag
// outlive a request, so each row restores them before applying its own change.
class ColorizationServerTest : public ServerFixture {};

TEST_F(ColorizationServerTest, UploadIsTheGreyPhotoAtTheServersSizeAndTheAnswerLiesOnItsMap) {
    auto photo = ColorizationRouter::scaledForUpload(gradientPhoto(3000, 2000), 1024);
    ASSERT_NE(photo, nullptr);
    // 3000 × 2000 at 1024: 1024 × 682.67 points, rounded up to 683 pixels.
    EXPECT_EQ(photo->pixelWidth(), 1024);
    EXPECT_EQ(photo->pixelHeight(), 683);
    // A photo within the limit is never enlarged: 800 stays 800, and a side of exactly 1024 is
    // kept as it is.
    EXPECT_EQ(ColorizationRouter::scaledForUpload(gradientPhoto(800, 600), 1024)->pixelWidth(), 800);
    EXPECT_EQ(ColorizationRouter::scaledForUpload(gradientPhoto(1024, 300), 1024)->pixelWidth(), 1024);

    auto model = ImageRequestModel::create(photo);
    auto outcome = colorize(model);
    ASSERT_EQ(outcome->completions, 1);
    ASSERT_EQ(outcome->status, ResponseStatus::success);

    auto upload = server.lastUpload();
    EXPECT_EQ(upload.parts, 1u);
    EXPECT_EQ(upload.name, "data");
    // regex_match has to match the whole name: upper-case hexadecimal digits grouped 8-4-4-4-12,
    // then ".jpeg". Lower-case digits or a path in front would fail.
    EXPECT_TRUE(std::regex_match(
        upload.fileName, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpeg")))
        << upload.fileName;
    EXPECT_EQ(upload.contentType, "image/jpeg");
    EXPECT_EQ(upload.width, 1024);
    EXPECT_EQ(upload.height, 683);
    // In a grey pixel the three channels are equal. JPEG is lossy, so a small difference is
    // tolerated instead of demanding zero.
    EXPECT_LE(upload.maxChannelSpread, 2) << "the upload is the grey copy";

    ASSERT_NE(outcome->image, nullptr);
    EXPECT_EQ(outcome->image->pixelWidth(), 1024);
    // Samples a grid instead of every pixel: rows 0 to 679 in steps of 97 and columns 0 to 917 in
    // steps of 131, which makes 8 by 8 points.
    for (int y = 0; y < outcome->image->pixelHeight(); y += 97)
        for (int x = 0; x < outcome->image->pixelWidth(); x += 131) {
            const auto* p = outcome->image->pixelAt(x, y);
            EXPECT_TRUE(ProcessingServer::onMap(p[2], p[1], p[0])) << x << "," << y;
        }

    // Healthy once: the next request skips the health check.
    const int pings = server.pings;
    // This is a new model, so the knowledge that the server is healthy has to outlive a single
    // request.
    EXPECT_EQ(colorize(ImageRequestModel::create(photo))->status, ResponseStatus::success);
    EXPECT_EQ(server.pings, pings);
}

TEST_F(ColorizationServerTest, EveryFailureEndsInOneCompletionNamingItsCause) {
    const auto& certs = test_support::TestCertificates::shared();
    struct Case {
        const char* name;
        std::function<void()> setup;
        ResponseStatus status;
        std::string message;
        int uploads; // uploads the server saw
        // The members from here on have defaults, and rows fill them by position. A row that needs
        // a later one must spell out those before it: the slow health check repeats
        // kRequestTimeout only to reach its 0.5 second ping timeout.
        double clientTimeout = NetworkClient::kRequestTimeout;
        double pingTimeout = 5;
        bool cancel = false;
        double advance = 0;
    };
    // Returns the change without making it. Key and value are captured by copy, so building the
    // table alters nothing and each setting is written only when its row calls setup().
    auto set = [](const char* key, const std::string& value) {
        return [key, value] { BuildSettings::shared().setValue(key, value); };
    };
    // Rows that fail before the photo is sent expect serverError and 0 uploads. Rows that fail
    // afterwards expect 1 upload with failed, requestTimeout or canceled.
    const std::vector<Case> cases = {
        {"untrusted server certificate", set(BuildSettings::kProcessingServerCAFile, ""),
         ResponseStatus::serverError, "The server's certificate is not trusted.", 0},
        {"wrong PKCS#12 password", set(BuildSettings::kClientCertificatePassword, "not-the-password"),
         ResponseStatus::serverError, "The client certificate could not be opened.", 0},
        {"no identity in the archive",
         set(BuildSettings::kClientCertificateFile, certs.certificateOnlyP12.string()),
         ResponseStatus::serverError, "The client certificate could not be opened.", 0},
        {"no client certificate",
         set(BuildSettings::kClientCertificateFile, (certs.folder / "none.p12").string()),
         ResponseStatus::serverError, "The client certificate could not be opened.", 0},
        {"ping healthy in lower case", [&] { server.pingMode = ProcessingServer::Ping::LowerCase; },
         ResponseStatus::serverError, "The server is not ready. Please try again later.", 0},
        {"ping 503", [&] { server.pingMode = ProcessingServer::Ping::Unavailable503; },
         ResponseStatus::serverError, "The server answered with an error (HTTP 503).", 0},
        {"ping not JSON", [&] { server.pingMode = ProcessingServer::Ping::NotJson; },
         ResponseStatus::serverError, "The server is not ready. Please try again later.", 0},
        {"upload 500", [&] { server.uploadMode = ProcessingServer::Upload::Error500; },
         ResponseStatus::failed, "The server answered with an error (HTTP 500).", 1},
        {"upload answered 200 without a body",
         [&] { server.uploadMode = ProcessingServer::Upload::EmptyBody; }, ResponseStatus::failed,
         "The server sent no image.", 1, NetworkClient::kRequestTimeout, 5, false, 2.0},
        {"body that is no image", [&] { server.uploadMode = ProcessingServer::Upload::NotAnImage; },
         ResponseStatus::failed, "The server sent no image.", 1},
        {"health check times out", [&] { server.pingMode = ProcessingServer::Ping::Slow; },
         ResponseStatus::serverError, "The server did not answer in time.", 0, NetworkClient::kRequestTimeout,
         0.5},
        {"upload times out", [&] { server.uploadMode = ProcessingServer::Upload::Slow; },
         ResponseStatus::requestTimeout, "The server did not answer in time.", 1, 0.5},
        {"upload cancelled", [&] { server.uploadMode = ProcessingServer::Upload::Slow; },
         ResponseStatus::canceled, "The request was cancelled.", 1, NetworkClient::kRequestTimeout, 5, true},
    };
    auto photo = gradientPhoto(120, 80);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first and c.setup() last. In the other order the reset would undo the
        // row's own change, and without it a wrong password would spoil the rows that follow.
        configure();
        server.pingMode = ProcessingServer::Ping::Healthy;
        server.uploadMode = ProcessingServer::Upload::Colorize;
        // The "upload 500" row passes its health check. Were the flag left set, the later "health
        // check times out" row would skip the ping and never meet the slow answer.
        ServerCommunicator::isServerHealthy = false;
        server.armHold();
        c.setup();
        // The server's counter runs on over all rows, so each row compares the difference.
        const int uploadsBefore = server.uploads;
        auto client = std::make_shared<NetworkClient>(c.clientTimeout);
        std::function<void(ImageProcessingServerModule&)> started;
        if (c.cancel)
            started = [&](ImageProcessingServerModule& module) {
                // Once the server holds the upload, the user cancels it.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // The client's work needs the main run loop, so the loop keeps running what is due
                // while it waits for the upload to be counted. The 20 second limit in real time
                // keeps a missing upload from hanging the test.
                while (server.uploads == uploadsBefore && std::chrono::steady_clock::now() < until) {
                    platform::foundation::RunLoop::main().runDue();
                    std::this_thread::yield();
                }
                module.serverComm->cancel();
            };
        auto outcome = colorize(ImageRequestModel::create(photo), client, c.pingTimeout, started);
        server.releaseHold();
        if (c.advance > 0) {
            // Accepted without an answer: reported after the retry wait on the virtual clock.
            EXPECT_EQ(outcome->completions, 0);
            harness.advance(c.advance);
            harness.settle();
        }
        // Counted after the clock was advanced, so a retry that sent the photo again would show
        // here as 2.
        EXPECT_EQ(server.uploads - uploadsBefore, c.uploads) << "no second upload";
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_EQ(outcome->image, nullptr);
        EXPECT_EQ(outcome->status, c.status);
        EXPECT_EQ(outcome->detail.message(), c.message);
    }
}

} // namespace
} // namespace tintora::testing
