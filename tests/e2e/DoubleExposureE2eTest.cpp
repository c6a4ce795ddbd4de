// The double-exposure walk: a picture saved and shared from a fresh start, no project kept, the events
// of the way in (through the crop step), and screenshots of the editor and the mask editor.

#include "E2eSupport.h"

#include <array>

namespace e2e {

namespace {
// The astronaut mirrored left to right: a second photo with a face.
platform::graphics::ImagePtr mirroredAstronaut() {
    auto d = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png").string());
    if (!d) return nullptr;
    auto src = platform::graphics::ImageUtils::drawUpright(d.image);
    const int w = src->pixelWidth(), h = src->pixelHeight();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy_n(src->pixelAt(w - 1 - x, y), 4, &px[(static_cast<std::size_t>(y) * w + x) * 4]);
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Mean of each colour channel (B, G, R) over the central fifth of an image.
std::array<double, 3> centreMeans(const platform::graphics::ImagePtr& img) {
    std::array<double, 3> sum{};
    int n = 0;
    const int w = img->pixelWidth(), h = img->pixelHeight();
    for (int y = h * 2 / 5; y < h * 3 / 5; y += 2)
        for (int x = w * 2 / 5; x < w * 3 / 5; x += 2, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += img->pixelAt(x, y)[c];
    for (auto& s : sum)
        s /= std::max(n, 1);
    return sum;
}
} // namespace

TEST_F(E2eTest, DoubleExposureEditAndSave) {
    const fs::path library = dir / "library";
    fs::create_directories(library);
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
        fs::copy_file(fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / name, library / name);
    auto mirrored = mirroredAstronaut();
    ASSERT_TRUE(mirrored);
    std::string error;
    ASSERT_TRUE(platform::graphics::ImageCodec::writeFileAtomically(
        (library / "astronaut-mirrored.png").string(), platform::graphics::ImageCodec::pngData(mirrored),
        error))
        << error;

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--photo-library", library.string(),
                     "--script", script("double_exposure_edit_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // Save, then share of that unchanged picture: one picture in the album, at the editor's
    // full size, not the photo, and the subject in the centre no darker than the photo on any
    // channel (the screen blend only lightens it).
    std::vector<platform::graphics::ImagePtr> saved;
    ASSERT_TRUE(fs::is_directory(library / "Tintora"));
    for (const auto& e : fs::directory_iterator(library / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) saved.push_back(d.image);
    ASSERT_EQ(saved.size(), 1u);
    const auto photo = platform::graphics::ImageUtils::resize(mirrored, 2048, 2048);
    const auto photoMeans = centreMeans(photo);
    for (const auto& img : saved) {
        EXPECT_EQ(img->pixelWidth(), 2048);
        EXPECT_EQ(img->pixelHeight(), 2048);
        int differing = 0;
        for (int y = 0; y < 2048; y += 64)
            for (int x = 0; x < 2048; x += 64)
                differing += std::abs(img->pixelAt(x, y)[1] - photo->pixelAt(x, y)[1]) > 16;
        EXPECT_GT(differing, 100);
        const auto means = centreMeans(img);
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(means[c], photoMeans[c] - 2.0) << "channel " << c;
    }

    // These editors keep no project.
    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator(); ++it)
        EXPECT_EQ(it->path().filename().string().find("_original.png"), std::string::npos) << it->path();

    auto all = events();
    const json* clicked = firstEvent(all, "NEW_PROJECT_CLICKED");
    ASSERT_TRUE(clicked);
    EXPECT_EQ(attribute(*clicked, "TYPE"), "TYPE_DOUBLE_EXPOSURE");
    EXPECT_TRUE(firstEvent(all, "PICKER_SCREEN"));
    EXPECT_TRUE(firstEvent(all, "PHOTO_SELECTED"));
    EXPECT_FALSE(firstEvent(all, "PROJECT_STARTED"));

    // The screens: the editor opened with its canvas, comparing shows something else, the mask
    // editor showed its loupe, and Discard left the editor.
    EXPECT_TRUE(labelsIn(dir / "de-crop-tree.json").count("viewImgEditorContainer"));
    EXPECT_FALSE(labelsIn(dir / "de-crop-tree.json").count("DoubleExpoVC"));
    EXPECT_TRUE(labelsIn(dir / "de-opened-tree.json").count("DoubleExpoVC"));
    EXPECT_TRUE(labelsIn(dir / "mask-tree.json").count("MaskEditingVC"));
    EXPECT_FALSE(labelsIn(dir / "de-after-tree.json").count("DoubleExpoVC"));
    Shot placed(dir / "de-placed.png"), compare(dir / "de-compare.png"), chelsea(dir / "de-chelsea.png"),
        loupe(dir / "mask-loupe.png");
    for (const Shot* s : {&placed, &compare, &chelsea, &loupe})
        ASSERT_TRUE(s->img);
    int changed = 0;
    for (int y = 200; y < 1000; y += 8)
        for (int x = 20; x < 730; x += 8)
            changed += compare.difference(chelsea, x, y) > 30;
    EXPECT_GT(changed, 500);
    // The loupe (top left of the mask canvas, 108 points) is not the plain canvas behind it.
    EXPECT_GT(platform_test::distinctColours(loupe.img, 5), 8);
}

} // namespace e2e
