// The background-blur, split-colour and pop-effect editors walked from a fresh start to their
// saved pictures.

#include "E2eSupport.h"

namespace e2e {

namespace {

// The pictures of the album "Tintora" in the walk's sandbox, decoded.
std::vector<platform::graphics::ImagePtr> eeAlbumPictures(const fs::path& sandbox) {
    std::vector<platform::graphics::ImagePtr> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora", ec))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) out.push_back(d.image);
    return out;
}

// These editors keep no project: no project image in Documents.
int eeProjectFiles(const fs::path& sandbox) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents", ec)) {
        const auto name = e.path().filename().string();
        for (const char* kind : {"_original.png", "_project.png", "_thumb.png"})
            n += name.size() > 40 && name.substr(36) == kind;
    }
    return n;
}

// The middle band of a view's frame in a screenshot (2x), as pixel rows and columns.
struct EeBand {
    int x0, x1, y0, y1;
};
EeBand eeMiddleBand(const fs::path& tree, const std::string& identifier, double halfHeight) {
    double f[4] = {0, 0, 0, 0};
    auto j = json::parse(readAll(tree), nullptr, false);
    if (j.is_discarded() || !frameOf(j, identifier, f)) return {0, 0, 0, 0};
    const double cy = f[1] + f[3] / 2;
    return {int(f[0] * 2) + 4, int((f[0] + f[2]) * 2) - 4, int((cy - halfHeight) * 2),
            int((cy + halfHeight) * 2)};
}

template <class F> int eeCountIn(const EeBand& b, F&& f) {
    int n = 0;
    for (int y = b.y0; y < b.y1; y += 3)
        for (int x = b.x0; x < b.x1; x += 3)
            n += f(x, y) ? 1 : 0;
    return n;
}

} // namespace

class EffectEditorsE2e : public E2eTest {
protected:
    bool newProjectEvent(const std::string& type) const {
        for (const auto& e : events())
            if (eventName(e) == "NEW_PROJECT_CLICKED" && attribute(e, "TYPE") == type) return true;
        return false;
    }
};

TEST_F(EffectEditorsE2e, PhotoPopEditSave) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("photo_pop_edit_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Shot none(dir / "pop-none.png"), green(dir / "pop-green.png"), blue(dir / "pop-blue.png"),
        after(dir / "pop-after-compare.png"), repicked(dir / "pop-repicked.png"),
        share(dir / "pop-share.png");
    for (const Shot* s : {&none, &green, &blue, &after, &repicked, &share})
        ASSERT_TRUE(s->img);
    const auto band = eeMiddleBand(dir / "pop-opened-tree.json", "photoPopCanvas", 60);
    ASSERT_GT(band.x1, band.x0);
    // The rocket's blue sky is outside the green preset's hues: less saturated than the photo.
    const int skyGreyed =
        eeCountIn(band, [&](int x, int y) { return green.saturation(x, y) + 30 < none.saturation(x, y); });
    EXPECT_GT(skyGreyed, eeCountIn(band, [](int, int) { return true; }) / 5);
    // Blue keeps the sky.
    EXPECT_LT(
        eeCountIn(band, [&](int x, int y) { return blue.saturation(x, y) + 30 < none.saturation(x, y); }),
        skyGreyed / 4);
    // After the compare press and a trip to the background the effect shows again.
    EXPECT_LT(eeCountIn(band, [&](int x, int y) { return after.difference(green, x, y) > 12; }),
              skyGreyed / 10);

    // One picture per save and share, the re-picked photo at 1024 pixels on its longer side.
    auto pictures = eeAlbumPictures(sandbox);
    ASSERT_EQ(pictures.size(), 2u);
    for (const auto& p : pictures) {
        EXPECT_EQ(std::max(p->pixelWidth(), p->pixelHeight()), 1024);
        EXPECT_TRUE(platform::graphics::ImageUtils::isOpaque(*p));
    }
    EXPECT_EQ(eeProjectFiles(sandbox), 0);
    EXPECT_TRUE(newProjectEvent("TYPE_PHOTO_POP"));
    // Discard left the editor.
    EXPECT_FALSE(labelsIn(dir / "pop-home-tree.json").count("popEffectList"));
}

} // namespace e2e
