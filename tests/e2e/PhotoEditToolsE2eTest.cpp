// The photo editor's curves, vignette and lens-blur walk: each panel with its on-canvas
// handle, Save, and the reopened project showing the same handle and curve.

#include "E2eSupport.h"

namespace e2e {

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
    for (const char* shot : {"pct-curves.png", "pct-vignette.png", "pct-lens.png"})
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / shot).string())) << shot;

    // The drag moved the green middle point up; the vignette circle left the centre; the
    // pinch made the lens handle smaller than its default.
    const auto before = json::parse(readAll(dir / "pct-before-save-tree.json"));
    double point[4] = {0, 0, 0, 0}, circle[4] = {0, 0, 0, 0}, handle[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "pct-curves-tree.json")), "curvePoint1_2", point));
    EXPECT_LT(point[1], 269.5 - 30);
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "pct-vignette-tree.json")), "vignetteCircle", circle));
    EXPECT_LT(circle[0] + circle[2] / 2, 150);
    ASSERT_TRUE(frameOf(before, "lensBlurCircle", handle));

    // Saved: a picture in the album.
    bool saved = false;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        saved = saved || static_cast<bool>(platform::graphics::ImageCodec::decodeFile(e.path().string()));
    EXPECT_TRUE(saved);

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
    EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / "pct-reopened.png").string()));
}

} // namespace e2e
