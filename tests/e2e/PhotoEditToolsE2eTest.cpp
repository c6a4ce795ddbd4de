// The photo editor's curves, vignette and lens-blur walk: each panel with its on-canvas
// handle, Save, and the reopened project showing the same handle and curve.

#include "E2eSupport.h"

namespace e2e {

namespace {

// Mean absolute difference of the colour channels of two images over a rectangle.
double toolsWalkMeanDifference(const platform::graphics::ImagePtr& a, const platform::graphics::ImagePtr& b,
                               int x0, int y0, int w, int h) {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t *p = a->pixelAt(x, y), *q = b->pixelAt(x, y);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(p[k]) - int(q[k]));
            n += 3;
        }
    return n ? sum / n : 0;
}

} // namespace

TEST_F(E2eTest, PhotoEditorCurvesVignetteAndLensBlurSaveAndReopen) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("photo_edit_curves_vignette_lensblur.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // Each panel was on screen with its handle and controls.
    auto curves = labelsIn(dir / "pct-curves-tree.json");
    EXPECT_TRUE(curves.count("curveView") && curves.count("curveTunePanelToggle") && curves.count("GREEN"));
    auto vignette = labelsIn(dir / "pct-vignette-tree.json");
    EXPECT_TRUE(vignette.count("vignetteCircle") && vignette.count("vignetteSlider"));
    auto lens = labelsIn(dir / "pct-lens-tree.json");
    EXPECT_TRUE(lens.count("lensBlurCircle") && lens.count("lensBlurSlider"));
    for (const char* shot : {"pct-curves-rgb.png", "pct-curves.png", "pct-vignette.png", "pct-lens.png"})
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / shot).string())) << shot;

    // The drag moved the green middle point up; the vignette circle left the centre; the
    // pinch made the lens handle smaller than its default.
    const auto before = json::parse(readAll(dir / "pct-before-save-tree.json"));
    double point[4] = {0, 0, 0, 0}, circle[4] = {0, 0, 0, 0}, handle[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "pct-curves-tree.json")), "curvePoint1_2", point));
    EXPECT_LT(point[1], 324.5 - 30);
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "pct-vignette-tree.json")), "vignetteCircle", circle));
    EXPECT_LT(circle[0] + circle[2] / 2, 150);
    ASSERT_TRUE(frameOf(before, "lensBlurCircle", handle));

    // Saved: a picture in the album, and the same picture rendered from the stored records
    // by the reopened editor (the project's picture, written when the app left).
    platform::graphics::ImagePtr album, stored;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) album = d.image;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        if (name.size() > 36 && name.substr(36) == "_project.png")
            if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) stored = d.image;
    }
    ASSERT_TRUE(album && stored);
    ASSERT_EQ(stored->pixelWidth(), album->pixelWidth());
    ASSERT_EQ(stored->pixelHeight(), album->pixelHeight());
    EXPECT_LE(toolsWalkMeanDifference(album, stored, 0, 0, album->pixelWidth(), album->pixelHeight()), 3.0);

    // Reopened: the same handle frame, the same green point, the same canvas.
    const auto reopened = json::parse(readAll(dir / "pct-reopened-tree.json"));
    double handleAgain[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(reopened, "lensBlurCircle", handleAgain));
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(handleAgain[k], handle[k], 0.01) << k;
    double pointAgain[4] = {0, 0, 0, 0};
    ASSERT_TRUE(
        frameOf(json::parse(readAll(dir / "pct-reopened-curves-tree.json")), "curvePoint1_2", pointAgain));
    EXPECT_NEAR(pointAgain[0], point[0], 0.01);
    EXPECT_NEAR(pointAgain[1], point[1], 0.01);
    // The reopened canvas shows what was there before Save.
    double canvas[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(reopened, "canvasContainer", canvas));
    auto a = platform::graphics::ImageCodec::decodeFile((dir / "pct-before-save.png").string());
    auto b = platform::graphics::ImageCodec::decodeFile((dir / "pct-reopened.png").string());
    ASSERT_TRUE(a && b);
    const double scale = double(a.image->pixelWidth()) / 375;
    const int x0 = int(canvas[0] * scale) + 2, y0 = int(canvas[1] * scale) + 2;
    const int w = std::min(int(canvas[2] * scale) - 4, a.image->pixelWidth() - x0);
    const int h = int(canvas[3] * scale) - 4;
    ASSERT_GT(w, 100);
    EXPECT_LE(toolsWalkMeanDifference(a.image, b.image, x0, y0, w, h), 2.0);
    // Inside the handle's middle ring too (the sharp part, darkened by both vignettes).
    const double side = (handle[2] - 2 * 40) * scale / 2;
    const int cx = int((handle[0] + handle[2] / 2) * scale), cy = int((handle[1] + handle[3] / 2) * scale);
    EXPECT_LE(toolsWalkMeanDifference(a.image, b.image, cx - int(side / 2), cy - int(side / 2), int(side),
                                      int(side)),
              2.0);
}

} // namespace e2e
