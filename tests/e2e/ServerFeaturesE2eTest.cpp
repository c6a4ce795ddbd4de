// The server features as a user meets them: colourisation and text to image against the
// test's servers (a client-certificate HTTPS processing server and a text-to-image service),
// and both features on the embedded defaults, where they say they are not set up.

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/ServerConfiguration.h"
#include "tests/support/ProcessingServer.h"

namespace {

using namespace e2e;
using test_support::ProcessingServer;

// Runs the app headless on a script, then judges it by what is left behind: view trees and
// screenshots in dir, pictures in the sandbox's photo library, the event log, and the requests the
// test's server recorded. The first test calls configure() before building its arguments, because
// the two paths are empty until then, and keeps the server alive through the run and the checks.
// The second passes neither path and reads only the view trees.
class ServerFeaturesE2eTest : public E2eTest {
protected:
    fs::path snapshot, settings;

    void configure(const ProcessingServer& server) {
        auto c = writeServerConfiguration(server, dir);
        snapshot = c.snapshot;
        settings = c.settings;
    }

    // Gives the decoded pictures oldest first, so index 0 is the first one saved. Files that do
    // not decode are left out, and a missing folder gives an empty list instead of an exception
    // because of the error code.
    std::vector<platform::graphics::ImagePtr> album() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora", ec))
            files.push_back(e.path());
        // Directory iteration has no set order, so the write time supplies it.
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        std::vector<platform::graphics::ImagePtr> out;
        for (const auto& f : files)
            if (auto d = platform::graphics::ImageCodec::decodeFile(f.string())) out.push_back(d.image);
        return out;
    }
};

TEST_F(ServerFeaturesE2eTest, ColouriseThenGenerateSaveBothAndMeetTheKeywordAlert) {
    // The server and the settings file both use these certificates, so the test stops here if they
    // could not be made.
    ASSERT_TRUE(test_support::TestCertificates::shared().ok);
    ProcessingServer server;
    configure(server);
    auto r =
        runApp({"--headless", "--sandbox", sandbox.string(), "--database", snapshot.string(), "--settings",
                settings.string(), "--script", script("colorize_and_text_to_image.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find(test_support::TestCertificates::shared().clientPassword), std::string::npos)
        << "the certificate's password never reaches the log";
    EXPECT_EQ(r.err.find(ProcessingServer::kAPIKey), std::string::npos) << "nor the API key";

    // The upload went out once, grey, at the server's size.
    EXPECT_EQ(server.uploads, 1);
    auto upload = server.lastUpload();
    EXPECT_EQ(upload.width, 1024);
    EXPECT_EQ(upload.height, 1024);
    // A grey pixel has equal channels; a spread of up to 2 still counts as grey.
    EXPECT_LE(upload.maxChannelSpread, 2);

    // The result screen: the photo left of the divider, the map's colours right of it.
    Shot result(dir / "colorize-result.png");
    ASSERT_TRUE(result.img);
    double panel[4] = {};
    // Fills panel with x, y, width and height in window points, not pixels.
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "colorize-result-tree.json")), "canvasPanelView", panel));
    // Pixels per point for a window 375 points wide: a shot 750 pixels wide gives 2.
    const double scale = double(result.img->pixelWidth()) / 375.0;
    const int midY = int((panel[1] + panel[3] / 2) * scale);
    int rightOnMap = 0, rightSamples = 0;
    // At a scale of 2 this visits x = 500, 509 and so on to 716, which is 25 samples. The
    // threshold below is then 25 * 3 / 4 = 18 in whole numbers, so at least 19 have to be on the
    // map.
    for (int x = int(250 * scale); x < int(360 * scale); x += 9) {
        ++rightSamples;
        const auto* p = result.img->pixelAt(x, midY + 40);
        // Pixels are stored blue first, so the indices run backwards to pass red, green, blue.
        if (ProcessingServer::onMap(p[2], p[1], p[0], 12)) ++rightOnMap;
    }
    EXPECT_GT(rightOnMap, rightSamples * 3 / 4);
    Shot dragged(dir / "colorize-dragged.png");
    ASSERT_TRUE(dragged.img);
    int changed = 0;
    // At a scale of 2 this takes 27 samples between x = 200 and 359, a strip that showed the photo
    // before the drag. More than 5 of them have to differ clearly.
    for (int x = int(100 * scale); x < int(180 * scale); x += 6)
        if (result.difference(dragged, x, midY + 40) > 20) ++changed;
    EXPECT_GT(changed, 5) << "the divider moved left, the answer shows where the photo was";

    // The album: the colourised picture at 1024 × 1024 on the map, then the generated one.
    auto pictures = album();
    // Stops here on any other count, since both entries are indexed below.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->pixelWidth(), 1024);
    EXPECT_EQ(pictures[0]->pixelHeight(), 1024);
    int onMap = 0, samples = 0;
    // Rows 0 to 1010 and columns 0 to 970 give 11 by 11, or 121 samples. The 95 percent limit then
    // needs at least 115 on the map, as 114 * 100 is below 121 * 95 = 11495.
    for (int y = 0; y < 1024; y += 101)
        for (int x = 0; x < 1024; x += 97) {
            ++samples;
            const auto* p = pictures[0]->pixelAt(x, y);
            if (ProcessingServer::onMap(p[2], p[1], p[0], 20)) ++onMap; // the album keeps a JPEG
        }
    EXPECT_GE(onMap * 100, samples * 95) << "JPEG blocks blur the odd sharp edge off the map";
    EXPECT_EQ(pictures[1]->pixelWidth(), 768);
    EXPECT_EQ(pictures[1]->pixelHeight(), 512);

    // The request matched the screen: the chosen style and size, the typed prompt.
    EXPECT_EQ(server.textRequests, 2);
    auto bodies = server.textRequestBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["text_prompts"][0]["text"], "a lighthouse at dawn");
    // The style is p2 and the size s2 of the written snapshot, so a request that fell back on the
    // first entries, Default and 512 by 512, would fail here.
    EXPECT_EQ(bodies[0]["style_preset"], "anime");
    EXPECT_EQ(bodies[0]["width"], 768);
    EXPECT_EQ(bodies[0]["height"], 512);
    EXPECT_EQ(server.lastTextRequestProblem(), "");
    // The comparison is with the whole prompt, so anything left of the first one would make it
    // fail.
    EXPECT_EQ(server.lastTextRequestBody()["text_prompts"][0]["text"], "a forbidden picture")
        << "the clear button emptied the prompt";
    auto keyword = labelsIn(dir / "aiart-keyword-tree.json");
    EXPECT_TRUE(keyword.count(
        "Some keywords you use is detected to be against our Community Guidelines & NSFW Policy"));
    Shot generated(dir / "aiart-result.png");
    ASSERT_TRUE(generated.img);

    auto all = events();
    const auto* clicked = firstEvent(all, "NEW_PROJECT_CLICKED");
    // A missing event comes back as null, so this has to hold before the pointer is dereferenced.
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(attribute(*clicked, "TYPE"), "TYPE_COLORIZATION");
    EXPECT_NE(firstEvent(all, "PICKER_SCREEN"), nullptr);
    EXPECT_NE(firstEvent(all, "PHOTO_SELECTED"), nullptr);
}

TEST_F(ServerFeaturesE2eTest, WithoutSettingsBothFeaturesSayTheyAreNotSetUp) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("server_features_not_configured.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto unavailable = labelsIn(dir / "unavailable-tree.json");
    EXPECT_TRUE(unavailable.count("Colorization Unavailable"));
    EXPECT_TRUE(unavailable.count("The colorization server is not configured on this device."));
    // The waiting text must be gone, or never shown, by the time the alert is captured.
    EXPECT_FALSE(unavailable.count("Please wait\u2026"));
    auto panel = labelsIn(dir / "not-configured-tree.json");
    EXPECT_TRUE(panel.count("Not Configured"));
    // The message is spread over two labels, so each part is looked up by itself.
    EXPECT_TRUE(panel.count("Text to image is not set up"));
    EXPECT_TRUE(panel.count("on this device."));
}

} // namespace
