// The crop step in the whole app: a ratio, a straighten, a quarter turn and an edge drag,
// then Done through the new-project ad into the selective-colour editor, saved and
// reopened. The saved photo must be what the crop rectangle showed.

#include "tests/e2e/E2eSupport.h"

#include <cmath>

namespace {

using namespace e2e;

// Bilinear sample of one channel at a continuous pixel position (centres at integers).
double cropE2eSample(const platform::graphics::Image& img, double x, double y, int channel) {
    x = std::clamp(x, 0.0, img.pixelWidth() - 1.0);
    y = std::clamp(y, 0.0, img.pixelHeight() - 1.0);
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, img.pixelWidth() - 1), y1 = std::min(y0 + 1, img.pixelHeight() - 1);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) { return double(img.pixelAt(px, py)[channel]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

TEST_F(E2eTest, CropRatioStraightenTurnAndEdgeReachTheSavedProject) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("crop_then_selective_colour.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    const json tree = json::parse(readAll(dir / "crop-tree.json"));
    double crop[4], photo[4], wheel[4], dial[4];
    ASSERT_TRUE(frameOf(tree, "cropHotArea", crop));
    ASSERT_TRUE(frameOf(tree, "photoContentView", photo));
    ASSERT_TRUE(frameOf(tree, "imgViewRotationAngle", wheel));
    ASSERT_TRUE(frameOf(tree, "viewRotaionAngle", dial));
    // Turned once: the 4:5 crop shows landscape, and the edge drag made it narrower.
    EXPECT_GT(crop[2], crop[3]);
    EXPECT_LT(crop[2] / crop[3], 5.0 / 4 - 0.05);
    // The dial sits right under the crop rectangle.
    EXPECT_NEAR(dial[1], crop[1] + crop[3], 0.5);

    // The project's original and the album's copy have the crop's aspect, within a pixel.
    fs::path original;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents"))
        if (e.path().filename().string().find("_original.png") != std::string::npos) original = e.path();
    ASSERT_FALSE(original.empty());
    Shot saved(original);
    ASSERT_TRUE(saved.img);
    const double aspect = crop[2] / crop[3];
    EXPECT_LE(std::abs(saved.img->pixelWidth() - saved.img->pixelHeight() * aspect), 1.0);
    int inAlbum = 0;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora")) {
        Shot s(e.path());
        ASSERT_TRUE(s.img) << e.path();
        EXPECT_LE(std::abs(s.img->pixelWidth() - s.img->pixelHeight() * aspect), 1.0) << e.path();
        ++inAlbum;
    }
    EXPECT_EQ(inAlbum, 1);

    // The original's centre is the photo under the crop's centre. The straighten angle comes
    // from the wheel's bounding box (a 540-point wheel turned by a), the photo's on-screen
    // side and centre from its own (a square photo turned by a plus the quarter turn).
    const double spread = wheel[2] / 540;                                       // |cos a| + |sin a|
    const double a = -std::asin(std::clamp(spread * spread - 1, 0.0, 1.0)) / 2; // dragged right
    EXPECT_LT(a, -0.2);
    const double theta = a + std::acos(-1.0) / 2;
    const double side = photo[2] / spread;
    const double pcx = photo[0] + photo[2] / 2, pcy = photo[1] + photo[3] / 2;
    const double ccx = crop[0] + crop[2] / 2, ccy = crop[1] + crop[3] / 2;
    auto astronaut = platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) +
                                                                "/SamplePhotos/astronaut.png");
    ASSERT_TRUE(astronaut);
    const auto& src = *astronaut.image;
    const auto& out = *saved.img;
    const double pointsPerPixel = crop[2] / out.pixelWidth();
    for (int channel = 0; channel < 3; ++channel) {
        double got = 0, want = 0;
        int n = 0;
        for (int j = -4; j <= 4; ++j)
            for (int i = -4; i <= 4; ++i, ++n) {
                got += cropE2eSample(out, out.pixelWidth() / 2.0 - 0.5 + i, out.pixelHeight() / 2.0 - 0.5 + j,
                                     channel);
                const double dx = ccx + i * pointsPerPixel - pcx, dy = ccy + j * pointsPerPixel - pcy;
                const double u = 0.5 + (std::cos(theta) * dx + std::sin(theta) * dy) / side;
                const double v = 0.5 + (-std::sin(theta) * dx + std::cos(theta) * dy) / side;
                want += cropE2eSample(src, u * src.pixelWidth() - 0.5, v * src.pixelHeight() - 0.5, channel);
            }
        EXPECT_NEAR(got / n, want / n, 3.0) << "channel " << channel;
    }

    // The crop step on screen: the photo inside the crop, a dimmed surround, the corner
    // brackets, the dial and the ratio panel.
    Shot shot(dir / "crop.png");
    ASSERT_TRUE(shot.img);
    auto luma = [&](double x, double y) {
        const std::uint8_t* p = shot.img->pixelAt(int(x * 2), int(y * 2));
        return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
    };
    double inside = 0, outside = 0;
    int nIn = 0, nOut = 0;
    for (double y = crop[1] + 4; y < crop[1] + crop[3] - 4; y += 6)
        for (double x = crop[0] + 4; x < crop[0] + crop[2] - 4; x += 6, ++nIn)
            inside += luma(x, y);
    for (double y = crop[1] + 10; y < crop[1] + crop[3] - 10; y += 6)
        for (double x = 2; x < crop[0] - 6; x += 4, ++nOut)
            outside += luma(x, y);
    ASSERT_GT(nIn, 100);
    ASSERT_GT(nOut, 20);
    EXPECT_LT(outside / nOut, 0.75 * inside / nIn) << "the surround is dimmed";
    EXPECT_GT(platform_test::distinctColours(shot.img, 5), 8);
    const std::uint8_t* bracket = shot.img->pixelAt(int((crop[0] - 1) * 2), int((crop[1] + 10) * 2));
    EXPECT_GT(std::min({bracket[0], bracket[1], bracket[2]}), 220) << "the upper-left bracket";
    // The artwork: the dial's ticks under the crop and the ratio buttons' frames below the tabs.
    auto lightIn = [&](double top, double bottom, double left, double right) {
        int n = 0;
        for (double y = top; y < bottom; y += 0.5)
            for (double x = left; x < right; x += 0.5) {
                const std::uint8_t* p = shot.img->pixelAt(int(x * 2), int(y * 2));
                n += std::min({p[0], p[1], p[2]}) > 100;
            }
        return n;
    };
    EXPECT_GT(lightIn(dial[1], dial[1] + 60, dial[0], dial[0] + dial[2]), 1000) << "the dial's wheel";
    double strip[4];
    ASSERT_TRUE(frameOf(tree, "colViewRatioContainer", strip));
    EXPECT_GT(lightIn(strip[1], strip[1] + strip[3], 0, 375), 1500) << "the ratio buttons";
    auto labels = labelsIn(dir / "crop-tree.json");
    for (const char* want : {"viewRotaionAngle", "resizeToolPanle", "4:5", "16:9", "VRNRatio00", "VRNRatio04",
                             "imageRotateClockWiseAction", "resetAllAction", "skipAction", "viewblurHole"})
        EXPECT_TRUE(labels.count(want)) << want;

    // Done went through the new-project ad; the editor opened on the cropped photo and
    // reopens on it from the gallery.
    EXPECT_TRUE(labelsIn(dir / "editor-tree.json").count("TNEditingViewController"));
    EXPECT_TRUE(labelsIn(dir / "reopened-tree.json").count("TNEditingViewController"));
    Shot opened(dir / "editor-cropped.png"), reopened(dir / "editor-reopened.png");
    ASSERT_TRUE(opened.img && reopened.img);
    EXPECT_LT(countInCanvas(170, 500, [&](int x, int y) { return reopened.difference(opened, x, y) > 24; }),
              countInCanvas(170, 500, [](int, int) { return true; }) / 10);
    auto all = events();
    for (const char* name : {"PHOTO_SELECTED", "PROJECT_STARTED"}) {
        const json* e = firstEvent(all, name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(attribute(*e, "TYPE"), "TINTORA") << name;
    }
}

} // namespace
