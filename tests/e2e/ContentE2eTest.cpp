// Content from a server as a user meets it: the home screen's inspiration pictures come
// from a local HTTPS content host (a CA made for the test, the host on the allow-list), the
// previewer shows the one tapped, and a relaunch with the server gone shows them again
// from the disk cache.

#include "tests/e2e/E2eSupport.h"
#include "tests/support/PackServer.h"

#include "platform/graphics/ImageCodec.h"

#include <array>
#include <atomic>

namespace {

using namespace e2e;

struct ContentE2eColour {
    const char* file;
    std::array<std::uint8_t, 3> rgb;
};
// Far apart, so a thumbnail's colour names its picture even through JPEG and scaling.
constexpr ContentE2eColour kContentE2ePictures[] = {
    {"red.jpg", {220, 30, 30}}, {"green.jpg", {30, 200, 40}}, {"blue.jpg", {30, 50, 220}}};

// How near a screenshot pixel (BGRA) is to an RGB colour: the largest channel gap.
int contentE2eGap(const std::uint8_t* bgra, const std::array<std::uint8_t, 3>& rgb) {
    return std::max({std::abs(bgra[2] - rgb[0]), std::abs(bgra[1] - rgb[1]), std::abs(bgra[0] - rgb[2])});
}

// Every frame (points) of the views with this identifier, in tree order.
void contentE2eFrames(const json& node, const std::string& identifier,
                      std::vector<std::array<double, 4>>& out) {
    if (node.value("accessibilityIdentifier", std::string()) == identifier && node.contains("frame")) {
        const auto& f = node["frame"];
        out.push_back({f.value("x", 0.0), f.value("y", 0.0), f.value("width", 0.0), f.value("height", 0.0)});
    }
    if (node.contains("children"))
        for (const auto& c : node["children"])
            contentE2eFrames(c, identifier, out);
}

class ContentE2eTest : public E2eTest {
protected:
    fs::path serverFolder, snapshot, settings;

    void SetUp() override {
        E2eTest::SetUp();
        serverFolder = dir / "server";
        fs::create_directories(serverFolder / "inspiration");
        for (const auto& p : kContentE2ePictures) {
            std::vector<std::uint8_t> px(600 * 600 * 4);
            for (std::size_t i = 0; i < px.size(); i += 4) {
                px[i] = p.rgb[2];
                px[i + 1] = p.rgb[1];
                px[i + 2] = p.rgb[0];
                px[i + 3] = 255;
            }
            auto bytes = platform::graphics::ImageCodec::jpegData(
                platform::graphics::Image::create(600, 600, std::move(px)), 0.9);
            std::ofstream(serverFolder / "inspiration" / p.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }

    // The bundled snapshot with its base URLs and inspiration list on the test's server.
    void writeSnapshot(const test_support::PackServer& server) {
        auto db = json::parse(readAll(fs::path(TINTORA_RESOURCES_DIR) / "RealtimeDatabase.json"));
        for (auto& [key, value] : db["BaseURL"].items())
            value = server.url("/contents/" + key + "/");
        db["Inspiration"] = json::array();
        for (const auto& p : kContentE2ePictures)
            db["Inspiration"].push_back({{"imageUrl", server.url(std::string("/inspiration/") + p.file)},
                                         {"title", p.file},
                                         {"description", "A picture from the test's server."}});
        snapshot = dir / "database.json";
        std::ofstream(snapshot) << db.dump();
        settings = dir / "settings.plist";
        std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>ContentHostAllowList</key><array><string>127.0.0.1</string></array>"
                                   "<key>ContentServerCAFile</key><string>"
                                << test_support::PackServer::caFile().string()
                                << "</string></dict></plist>\n";
    }

    AppRun walk(const std::string& run) {
        return runApp({"--headless", "--sandbox", sandbox.string(), "--database", snapshot.string(),
                       "--settings", settings.string(), "--script",
                       script("content_images.script", "run1", run).string()});
    }

    // For each inspiration cell on the home screenshot, the picture whose colour fills its
    // centre (-1 when none does).
    std::vector<int> cellPictures(const std::string& run) {
        std::vector<std::array<double, 4>> frames;
        contentE2eFrames(json::parse(readAll(dir / (run + "-home-tree.json"))), "thumbImage", frames);
        Shot shot(dir / (run + "-home.png"));
        std::vector<int> out;
        if (!shot.img) return out;
        const double scale = double(shot.img->pixelWidth()) / 375.0;
        for (const auto& f : frames) {
            int x = int((f[0] + f[2] / 2) * scale), y = int((f[1] + f[3] / 2) * scale);
            if (x < 0 || y < 0 || x >= shot.img->pixelWidth() || y >= shot.img->pixelHeight()) continue;
            int found = -1;
            for (int i = 0; i < 3; ++i)
                if (contentE2eGap(shot.img->pixelAt(x, y), kContentE2ePictures[i].rgb) < 40) found = i;
            out.push_back(found);
        }
        return out;
    }
};

TEST_F(ContentE2eTest, InspirationPicturesComeFromTheServerAndStayForARelaunchWithoutIt) {
    {
        test_support::PackServer server(serverFolder);
        writeSnapshot(server);
        auto r = walk("run1");
        ASSERT_EQ(r.status, 0) << r.err;
        int served = 0;
        for (const auto& request : server.log())
            served += request.path.rfind("/inspiration/", 0) == 0 && request.status == 200;
        EXPECT_GE(served, 1);
    }
    // The strip's visible cells show the server's pictures, in the snapshot's order.
    auto first = cellPictures("run1");
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 1);

    // The first cell opened the previewer with its picture.
    EXPECT_TRUE(labelsIn(dir / "run1-previewer-tree.json").count("imgVIew"));
    std::vector<std::array<double, 4>> image;
    contentE2eFrames(json::parse(readAll(dir / "run1-previewer-tree.json")), "imgVIew", image);
    ASSERT_FALSE(image.empty());
    Shot previewer(dir / "run1-previewer.png");
    ASSERT_TRUE(previewer.img);
    const double scale = double(previewer.img->pixelWidth()) / 375.0;
    const auto& f = image.front();
    EXPECT_LT(
        contentE2eGap(previewer.img->pixelAt(int((f[0] + f[2] / 2) * scale), int((f[1] + f[3] / 2) * scale)),
                      kContentE2ePictures[0].rgb),
        40);

    // The server is gone: the same pictures from the disk cache.
    auto r = walk("run2");
    ASSERT_EQ(r.status, 0) << r.err;
    auto second = cellPictures("run2");
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 1);

    int launches = 0;
    for (const auto& e : events())
        launches += eventName(e) == "APP_LAUNCHED";
    EXPECT_EQ(launches, 2);
}

TEST_F(ContentE2eTest, TheDatabaseIsReadOverHttpsOrFromThisMachineOnly) {
    // Plain http elsewhere is refused before anything connects, and the refusal keeps the
    // address's query (it may carry a token) out of the message.
    auto refused = runApp({"--headless", "--sandbox", sandbox.string(), "--database",
                           "http://db.example.invalid/tintora?auth=s3cret"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("db.example.invalid"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("https"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("s3cret"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(sandbox / "Library")) << "the app did not start";

    // A plain http server on this machine (a test's) still serves it.
    const auto db = json::parse(readAll(fs::path(TINTORA_RESOURCES_DIR) / "RealtimeDatabase.json"));
    std::atomic<int> reads{0};
    test_support::LocalServer server;
    server.server().Get(R"(/db/(.*)\.json)", [&](const httplib::Request& req, httplib::Response& res) {
        ++reads;
        const json* node = &db;
        std::istringstream path(req.matches[1].str());
        for (std::string key; node && std::getline(path, key, '/');)
            node = node->contains(key) ? &(*node)[key] : nullptr;
        res.set_content(node ? node->dump() : "null", "application/json");
    });
    server.start();
    auto served = runApp({"--headless", "--sandbox", sandbox.string(), "--database", server.url("/db")});
    server.stop();
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_GT(reads.load(), 0);
}

} // namespace
