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

// Mean difference of horizontal neighbours (green) inside a rectangle of fractions of the picture.
double eeDetail(const platform::graphics::ImagePtr& img, double fx0, double fy0, double fx1, double fy1) {
    const int x0 = int(img->pixelWidth() * fx0), x1 = int(img->pixelWidth() * fx1) - 1;
    const int y0 = int(img->pixelHeight() * fy0), y1 = int(img->pixelHeight() * fy1);
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            sum += std::abs(int(img->pixelAt(x, y)[1]) - int(img->pixelAt(x + 1, y)[1]));
            ++n;
        }
    return n ? sum / double(n) : 0;
}

platform::graphics::ImagePtr eeSample(const std::string& name, int w, int h) {
    auto d = platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) +
                                                        "/SamplePhotos/" + name);
    if (!d) return nullptr;
    return platform::graphics::ImageUtils::resize(platform::graphics::ImageUtils::drawUpright(d.image), w, h);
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
    // Compare held shows the photo.
    Shot held(dir / "pop-compare.png");
    ASSERT_TRUE(held.img);
    EXPECT_LT(eeCountIn(band, [&](int x, int y) { return held.difference(none, x, y) > 12; }),
              skyGreyed / 10);
    // After the compare press and a trip to the background the effect shows again.
    EXPECT_LT(eeCountIn(band, [&](int x, int y) { return after.difference(green, x, y) > 12; }),
              skyGreyed / 10);

    // Save, then share of that unchanged picture: one picture in the album, the re-picked photo
    // at 1024 pixels on its longer side.
    auto pictures = eeAlbumPictures(sandbox);
    ASSERT_EQ(pictures.size(), 1u);
    for (const auto& p : pictures) {
        EXPECT_EQ(std::max(p->pixelWidth(), p->pixelHeight()), 1024);
        EXPECT_TRUE(platform::graphics::ImageUtils::isOpaque(*p));
    }
    EXPECT_EQ(eeProjectFiles(sandbox), 0);
    EXPECT_TRUE(newProjectEvent("TYPE_PHOTO_POP"));
    // Discard left the editor.
    EXPECT_FALSE(labelsIn(dir / "pop-home-tree.json").count("popEffectList"));
}

TEST_F(EffectEditorsE2e, SplitColourEditSave) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("split_colour_edit_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"split-opened.png", "split-rays.png", "split-mask-editor.png",
                             "split-mask-done.png", "split-no-face.png", "split-saved.png"})
        ASSERT_TRUE(Shot(dir / shot).img) << shot;
    EXPECT_TRUE(labelsIn(dir / "split-opened-tree.json").count("30")); // the opening's spread
    EXPECT_TRUE(labelsIn(dir / "split-no-face-tree.json").count("Please select an image with Face"));

    // One picture, the astronaut at its edited size, opaque, with tinted copies where the photo
    // has little colour.
    auto pictures = eeAlbumPictures(sandbox);
    ASSERT_EQ(pictures.size(), 1u);
    const auto& saved = pictures[0];
    EXPECT_EQ(std::max(saved->pixelWidth(), saved->pixelHeight()), 2048);
    EXPECT_TRUE(platform::graphics::ImageUtils::isOpaque(*saved));
    auto photo = eeSample("astronaut.png", saved->pixelWidth(), saved->pixelHeight());
    ASSERT_TRUE(photo);
    auto sat = [](const platform::graphics::ImagePtr& img, int x, int y) {
        const auto* p = img->pixelAt(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    };
    long tinted = 0, all = 0;
    for (int y = 0; y < saved->pixelHeight(); y += 8)
        for (int x = 0; x < saved->pixelWidth(); x += 8, ++all)
            tinted += sat(saved, x, y) > sat(photo, x, y) + 60;
    EXPECT_GT(tinted, all / 20);
    EXPECT_EQ(eeProjectFiles(sandbox), 0);
    EXPECT_TRUE(newProjectEvent("TYPE_COLOR_SPLIT"));
    EXPECT_FALSE(labelsIn(dir / "split-home-tree.json").count("splitColorCanvas"));
}

TEST_F(EffectEditorsE2e, BackgroundBlurEditSave) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("background_blur_edit_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"blur-opened.png", "blur-dragged.png", "blur-mask-editor.png",
                             "blur-mask-done.png", "blur-repicked.png", "blur-share.png"})
        ASSERT_TRUE(Shot(dir / shot).img) << shot;
    // Compare held: the sharp photo where the blur was (the cat fills most of the band; the
    // background beside it).
    Shot repicked(dir / "blur-repicked.png"), held(dir / "blur-compare.png");
    ASSERT_TRUE(held.img);
    const auto band = eeMiddleBand(dir / "blur-repicked-tree.json", "backgroundBlurCanvas", 100);
    EXPECT_GT(eeCountIn(band, [&](int x, int y) { return held.difference(repicked, x, y) > 20; }), 40);
    EXPECT_TRUE(labelsIn(dir / "blur-repicked-tree.json").count("25")); // strength back to a quarter

    // Save, two shares of that unchanged picture, then a save after a stronger blur: one picture
    // per change, two in all, of the re-picked photo at its edited size (2048 on the longer
    // side), opaque; the background right of the cat far less detailed than the photo, the
    // face as detailed. (The cat's head reaches the top edge, so the top border is partly subject.)
    auto pictures = eeAlbumPictures(sandbox);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0]->pixels(), pictures[1]->pixels());
    for (const auto& p : pictures) {
        EXPECT_EQ(std::max(p->pixelWidth(), p->pixelHeight()), 2048);
        EXPECT_TRUE(platform::graphics::ImageUtils::isOpaque(*p));
        auto photo = eeSample("chelsea.png", p->pixelWidth(), p->pixelHeight());
        ASSERT_TRUE(photo);
        EXPECT_LT(eeDetail(p, 0.88, 0.0, 1.0, 1.0), eeDetail(photo, 0.88, 0.0, 1.0, 1.0) * 0.5);
        EXPECT_GT(eeDetail(p, 0.35, 0.35, 0.65, 0.65), eeDetail(photo, 0.35, 0.35, 0.65, 0.65) * 0.8);
    }
    EXPECT_EQ(eeProjectFiles(sandbox), 0);
    EXPECT_TRUE(newProjectEvent("TYPE_BACKGROUND_BLUR"));
    EXPECT_FALSE(labelsIn(dir / "blur-home-tree.json").count("backgroundBlurCanvas"));
}

} // namespace e2e
