/*
 * Tests photos that exist in the library only as a small JSON marker and are downloaded when an
 * image is requested. A server on the loopback address hands out a PNG in small pieces, and the
 * fixture writes a marker that points to it. The fetch helper requests an image, collects
 * progress, errors and results in an Outcome, and waits for everything to settle. The tests then
 * compare that outcome with the folder: success replaces the marker with the photo, while a failed
 * or stopped download leaves no photo behind. The server must be up before the marker is written,
 * since the port is known only then.
 */
#include "PhotosTestFixture.h"

#include "platform/photos/Change.h"
#include "platform/photos/CloudSidecar.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/LocalIdentifier.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace platform::photos;
using namespace photos_test;
using platform::graphics::Size;

namespace {

// Serves one body in 1 KiB pieces, or fails. The photo is large enough that the client
// sees a fraction of it arrive before the end.
class LocalServer {
public:
    // The handler reads failStatus on every request, so a test can switch between failure and
    // success without restarting the server. The port is bound before the thread starts, so url()
    // is valid as soon as the constructor ends, and the final loop waits until the server is
    // really accepting.
    explicit LocalServer(std::string body) : m_body(std::move(body)) {
        m_server.Get("/photo.png", [this](const httplib::Request&, httplib::Response& res) {
            if (failStatus) {
                res.status = failStatus;
                return;
            }
            res.set_content_provider(m_body.size(), "image/png",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         // The library calls this again with the new offset until
                                         // the declared size has been sent. A body of 2500 bytes
                                         // would go out as 1024, 1024 and 452. Returning true asks
                                         // it to carry on.
                                         sink.write(m_body.data() + offset,
                                                    std::min<std::size_t>(length, 1024));
                                         return true;
                                     });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LocalServer() {
        // listen_after_bind() returns only once the server is stopped, so joining first would
        // hang.
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/photo.png"; }
    std::atomic<int> failStatus{0};
    void setBody(std::string body) { m_body = std::move(body); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Makes the same pseudo-random picture on every run from a fixed seed. Noise hardly compresses, so
// the PNG stays large enough for many pieces: 512×512 pixels hold 786432 bytes of colour. The
// lowest byte of the state is left out because the low bits of such a generator repeat soonest.
ImagePtr noise(int w, int h) {
    std::uint32_t state = 12345;
    return makeImage(w, h, [&](int, int) {
        state = state * 1664525u + 1013904223u;
        return std::array<std::uint8_t, 3>{std::uint8_t(state >> 24), std::uint8_t(state >> 16),
                                           std::uint8_t(state >> 8)};
    });
}

// What one request reported. The results field counts calls of the result handler, so a test can
// insist on exactly one answer; progress leaves out calls that carried an error.
struct Outcome {
    ImagePtr image;
    ImageRequestInfo info;
    int results = 0;
    std::vector<double> progress;
    std::optional<PhotosError> progressError;
};

// Gathers the identifiers of changed assets over all notifications, so one download that was
// announced twice would show as two entries.
class CloudRecorder : public PhotoLibraryChangeObserver {
public:
    void photoLibraryDidChange(const Change& change) override {
        for (const auto& id : change.changedAssetIdentifiers())
            changed.push_back(id);
    }
    std::vector<std::string> changed;
};

class CloudAssetTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        photo = noise(512, 512);
        png = pngOf(photo);
        // Starts the server first because the marker needs its port.
        server = std::make_unique<LocalServer>(std::string(png.begin(), png.end()));
        marker(server->url());
    }
    void TearDown() override {
        // Stops the server and joins its thread before the base fixture cleans up.
        server.reset();
        PhotosTest::TearDown();
    }
    // Writes the marker for cloud.png, named after the photo with .cloud.json added. The extra
    // text goes in just before the closing brace, so it must begin with a comma: passing one with
    // failAfter 0.5 gives url, width, height and failAfter in one object. The 64×64 written here
    // differs from the real 512×512 photo, which shows whether a size came from the marker.
    void marker(const std::string& url, const std::string& extra = "") {
        writeText(lib / "cloud.png.cloud.json",
                  R"({"url": ")" + url + R"(", "width": 64, "height": 64)" + extra + "}");
    }
    // Looks the asset up anew each time, so it reflects whether the marker or the downloaded file
    // is there now.
    AssetPtr cloudAsset() {
        return library().assetWithLocalIdentifier(LocalIdentifier::forAsset("cloud.png"));
    }

    Outcome fetch(bool network, bool stopAtOnce = false) {
        // The handlers share ownership of the outcome, so a late call would still write to live
        // memory.
        auto out = std::make_shared<Outcome>();
        auto mutex = std::make_shared<std::mutex>();
        ImageRequestOptions o;
        // This mode gives a single result with no degraded image first, which is what makes a
        // count of 1 meaningful.
        o.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
        o.networkAccessAllowed = network;
        o.progressHandler = [out, mutex, stopAtOnce](double p, const std::optional<PhotosError>& e,
                                                     bool* stop, const ImageRequestInfo&) {
            std::lock_guard lock(*mutex);
            if (e)
                out->progressError = e;
            else
                out->progress.push_back(p);
            if (stopAtOnce) *stop = true;
        };
        ImageManager::defaultManager().requestImageForAsset(
            cloudAsset(), {32, 32}, ContentMode::AspectFit, o,
            [out](ImagePtr image, const ImageRequestInfo& info) {
                out->image = image;
                out->info = info;
                ++out->results;
            });
        settle();
        return *out;
    }
    bool leftovers() {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test for temporary download files.
        for (const auto& e : fs::directory_iterator(lib))
            if (e.path().filename().string().rfind(".download-", 0) == 0) return true;
        return false;
    }

    ImagePtr photo;
    Data png;
    std::unique_ptr<LocalServer> server;
};

} // namespace

TEST_F(CloudAssetTest, CloudOnlyAssetIsDownloadedWithProgressOnlyWhenNetworkIsAllowed) {
    auto asset = cloudAsset();
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->isCloudOnly());
    EXPECT_EQ(asset->pixelWidth(), 64);
    EXPECT_FALSE(fs::exists(lib / "cloud.png"));
    auto recorder = std::make_shared<CloudRecorder>();
    library().registerChangeObserver(recorder);

    // Without network access the request still answers once, with an error and the inCloud flag.
    // No progress is expected because no download begins.
    auto offline = fetch(false);
    EXPECT_EQ(offline.results, 1);
    EXPECT_FALSE(offline.image);
    EXPECT_TRUE(offline.info.inCloud);
    ASSERT_TRUE(offline.info.error);
    EXPECT_EQ(offline.info.error->domain, kCloudErrorDomain);
    EXPECT_TRUE(offline.progress.empty());

    auto online = fetch(true);
    EXPECT_EQ(online.results, 1);
    ASSERT_TRUE(online.image) << (online.info.error ? online.info.error->message : "");
    EXPECT_EQ(online.image->pixelWidth(), 32);
    ASSERT_GE(online.progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(online.progress.begin(), online.progress.end()));
    EXPECT_DOUBLE_EQ(online.progress.back(), 1.0);

    // Stored in the library: the file is there, the marker gone, the asset local.
    EXPECT_EQ(*platform::foundation::Sandbox::readFile(lib / "cloud.png"), png);
    EXPECT_FALSE(fs::exists(lib / "cloud.png.cloud.json"));
    EXPECT_FALSE(cloudAsset()->isCloudOnly());
    EXPECT_FALSE(leftovers());
    // The identifier stays the same when the marker gives way to the file, so observers hear of
    // one changed asset, not of a removal and an insertion.
    EXPECT_EQ(recorder->changed, std::vector<std::string>{LocalIdentifier::forAsset("cloud.png")});
    library().unregisterChangeObserver(recorder);
}

TEST_F(CloudAssetTest, FailingServerGivesAnErrorAndARetrySucceeds) {
    server->failStatus = 500;
    auto failed = fetch(true);
    EXPECT_EQ(failed.results, 1);
    EXPECT_FALSE(failed.image);
    ASSERT_TRUE(failed.info.error);
    EXPECT_EQ(failed.info.error->domain, kCloudErrorDomain);
    EXPECT_EQ(failed.info.error->code, PhotosErrorCode::DownloadFailed);
    // A failed download is reported twice over: to the progress handler and in the final result.
    EXPECT_TRUE(failed.progressError);
    EXPECT_FALSE(fs::exists(lib / "cloud.png"));
    EXPECT_FALSE(leftovers());

    server->failStatus = 0;
    auto retried = fetch(true);
    ASSERT_TRUE(retried.image);
    EXPECT_TRUE(fs::exists(lib / "cloud.png"));
}

TEST_F(CloudAssetTest, ConnectionLossAfterAFractionFailsOnceThenRetrySucceeds) {
    marker(server->url(), R"(, "failAfter": 0.5)");
    auto failed = fetch(true);
    EXPECT_FALSE(failed.image);
    ASSERT_TRUE(failed.info.error);
    EXPECT_EQ(failed.info.error->code, PhotosErrorCode::DownloadFailed);
    ASSERT_FALSE(failed.progress.empty());
    EXPECT_LT(failed.progress.back(), 0.5);
    // The failure setting works once. It is gone from the marker after the first attempt, which is
    // why the same request can then succeed.
    EXPECT_FALSE(CloudSidecar::read(lib / "cloud.png.cloud.json")->failAfter);

    auto retried = fetch(true);
    ASSERT_TRUE(retried.image);
}

TEST_F(CloudAssetTest, StopFlagCancelsTheDownload) {
    auto stopped = fetch(true, true);
    EXPECT_EQ(stopped.results, 1);
    EXPECT_TRUE(stopped.info.cancelled);
    EXPECT_FALSE(stopped.image);
    EXPECT_FALSE(fs::exists(lib / "cloud.png"));
    // The marker has to survive a cancelled download, or the photo could not be requested again.
    EXPECT_TRUE(fs::exists(lib / "cloud.png.cloud.json"));
    EXPECT_FALSE(leftovers());
}

TEST_F(CloudAssetTest, ForeignHostsAndWrongContentAreRefused) {
    marker("http://example.com/photo.png");
    auto foreign = fetch(true);
    ASSERT_TRUE(foreign.info.error);
    EXPECT_EQ(foreign.info.error->domain, kCloudErrorDomain);

    marker(server->url());
    // The server answers normally but with a body that is no image, so the error is Unreadable and
    // not DownloadFailed, and the bytes must not be stored as cloud.png.
    server->setBody("<html>not a photo</html>");
    auto wrong = fetch(true);
    ASSERT_TRUE(wrong.info.error);
    EXPECT_EQ(wrong.info.error->code, PhotosErrorCode::Unreadable);
    EXPECT_FALSE(fs::exists(lib / "cloud.png"));
    EXPECT_FALSE(leftovers());
}
