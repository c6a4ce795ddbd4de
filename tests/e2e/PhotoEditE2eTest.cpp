// The photo editor's walk: filter, tune, text and sticker, save, reopen, back.

#include "E2eSupport.h"

namespace e2e {

namespace {

// Mean absolute difference of the colour channels of two images of one size.
double photoEditMeanDifference(const platform::graphics::ImagePtr& a, const platform::graphics::ImagePtr& b,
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

TEST_F(E2eTest, PhotoEditorSavesFilterTuneTextAndStickerAndReopensTheSameCanvas) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("photo_edit_save_reopen.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The panels were on screen with their controls.
    auto tune = labelsIn(dir / "pe-tune-tree.json");
    EXPECT_TRUE(tune.count("Warmify") && tune.count("sliderTune") && tune.count("btnTuneReset"));
    auto before = labelsIn(dir / "pe-before-save-tree.json");
    EXPECT_TRUE(before.count("StyleContainerView") && before.count("ArtworksContainerView"));
    for (const char* shot :
         {"pe-filter-panel.png", "pe-tune-panel.png", "pe-text-panel.png", "pe-sticker-panel.png"})
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / shot).string())) << shot;

    // The saved picture in the album: 2048 on its longer side, and the same picture the
    // reopened editor rendered from the stored state when it went back.
    platform::graphics::ImagePtr album;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) album = d.image;
    ASSERT_TRUE(album);
    EXPECT_EQ(std::max(album->pixelWidth(), album->pixelHeight()), 2048);
    platform::graphics::ImagePtr stored;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        if (name.size() > 36 && name.substr(36) == "_project.png")
            if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) stored = d.image;
    }
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->pixelWidth(), album->pixelWidth());
    ASSERT_EQ(stored->pixelHeight(), album->pixelHeight());
    EXPECT_LE(photoEditMeanDifference(album, stored, 0, 0, album->pixelWidth(), album->pixelHeight()), 3.0);

    // The reopened canvas shows what was there before Save.
    double frame[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "pe-reopened-tree.json")), "canvasContainer", frame));
    auto a = platform::graphics::ImageCodec::decodeFile((dir / "pe-before-save.png").string());
    auto b = platform::graphics::ImageCodec::decodeFile((dir / "pe-reopened.png").string());
    ASSERT_TRUE(a && b);
    const double scale = 2;
    const int x0 = int(frame[0] * scale) + 2, y0 = int(frame[1] * scale) + 2;
    const int w = std::min(int(frame[2] * scale) - 4, a.image->pixelWidth() - x0);
    const int h = int(frame[3] * scale) - 4;
    ASSERT_GT(w, 100);
    EXPECT_LE(photoEditMeanDifference(a.image, b.image, x0, y0, w, h), 2.0);

    // Back on the home screen; the events of the visit.
    EXPECT_TRUE(labelsIn(dir / "pe-back-tree.json").count("allProjectView"));
    auto all = events();
    const json* started = firstEvent(all, "PROJECT_STARTED");
    ASSERT_TRUE(started);
    EXPECT_EQ(attribute(*started, "TYPE"), "EDIT");
    const json* back = firstEvent(all, "BACK_TO_HOME");
    ASSERT_TRUE(back);
    EXPECT_EQ(attribute(*back, "PLACE"), "EDIT");
}

} // namespace e2e
