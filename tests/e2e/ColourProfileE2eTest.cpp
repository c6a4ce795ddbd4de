// A phone camera's photo tagged Display P3, opened in selective colour, painted and saved: the
// editor works on the photo converted into sRGB, and the saved picture keeps those colours and
// says it is sRGB.

#include "E2eSupport.h"

namespace {

// The bytes of the first APP2 "ICC_PROFILE" segment of a JPEG: where it starts and its length
// with its marker; {0, 0} without one.
std::pair<std::size_t, std::size_t> iccSegment(const std::string& jpeg) {
    const auto at = jpeg.find("ICC_PROFILE");
    if (at == std::string::npos || at < 4) return {0, 0};
    const std::size_t start = at - 4;
    const std::size_t length =
        2 + ((std::size_t(std::uint8_t(jpeg[start + 2])) << 8) | std::uint8_t(jpeg[start + 3]));
    return {start, length};
}

} // namespace

TEST_F(E2eTest, ADisplayP3PhotoIsEditedAndSavedInItsTrueColours) {
    namespace pg = platform::graphics;
    const fs::path library = dir / "library";
    fs::create_directories(library);
    // The astronaut as a camera would write it: its pixel values stated in Display P3 (the
    // profile taken from the colour fixtures), so every viewer shows it more saturated than
    // the same values read as sRGB.
    auto astronaut =
        pg::ImageCodec::decodeFile((fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "astronaut.png").string());
    ASSERT_TRUE(astronaut);
    std::string jpeg;
    {
        const auto bytes = pg::ImageCodec::jpegData(astronaut.image, 1.0);
        jpeg.assign(bytes.begin(), bytes.end());
    }
    const std::string p3 = readAll(fs::path(TINTORA_FIXTURES_DIR) / "colour" / "p3.jpg");
    const auto [ourAt, ourLength] = iccSegment(jpeg);
    const auto [p3At, p3Length] = iccSegment(p3);
    ASSERT_GT(ourLength, 0u);
    ASSERT_GT(p3Length, 0u);
    const std::string untagged = jpeg.substr(0, ourAt) + jpeg.substr(ourAt + ourLength);
    jpeg = jpeg.substr(0, ourAt) + p3.substr(p3At, p3Length) + jpeg.substr(ourAt + ourLength);
    std::ofstream(library / "astronaut-p3.jpg", std::ios::binary) << jpeg;

    const auto converted = pg::ImageCodec::decodeFile((library / "astronaut-p3.jpg").string());
    const auto asStored =
        pg::ImageCodec::decode(reinterpret_cast<const std::uint8_t*>(untagged.data()), untagged.size());
    ASSERT_TRUE(converted && asStored);

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--photo-library", library.string(),
                     "--script", script("selective_colour_p3_photo.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Colour profile ignored"), std::string::npos) << r.err;

    std::vector<fs::path> saved;
    ASSERT_TRUE(fs::is_directory(library / "Tintora"));
    for (const auto& e : fs::directory_iterator(library / "Tintora"))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    const auto picture = pg::ImageCodec::decodeFile(saved[0].string());
    ASSERT_TRUE(picture);
    const int w = picture.image->pixelWidth(), h = picture.image->pixelHeight();
    const auto want = pg::ImageUtils::resize(converted.image, w, h);
    const auto stored = pg::ImageUtils::resize(asStored.image, w, h);

    // Where the picture kept its colour (the subject), it has the converted photo's pixels,
    // not the stored values read as sRGB.
    double offConverted = 0, offStored = 0;
    int coloured = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const std::uint8_t *p = picture.image->pixelAt(x, y), *c = want->pixelAt(x, y),
                               *s = stored->pixelAt(x, y);
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 40) continue;
            ++coloured;
            for (int i = 0; i < 3; ++i) {
                offConverted += std::abs(p[i] - c[i]);
                offStored += std::abs(p[i] - s[i]);
            }
        }
    ASSERT_GT(coloured, 200);
    offConverted /= coloured * 3.0;
    offStored /= coloured * 3.0;
    EXPECT_LT(offConverted, 3.0);
    EXPECT_GT(offStored, offConverted + 3.0);

    // The file says it is sRGB: a PNG's sRGB chunk before its image data, or a JPEG's profile.
    const std::string file = readAll(saved[0]);
    if (file.compare(1, 3, "PNG") == 0) {
        ASSERT_NE(file.find("sRGB"), std::string::npos);
        EXPECT_LT(file.find("sRGB"), file.find("IDAT"));
    } else {
        // A JPEG's profile, which is sRGB's: without it the file decodes to the same pixels.
        const auto [at, length] = iccSegment(file);
        ASSERT_GT(length, 0u);
        EXPECT_EQ(file.find("ICC_PROFILE", at + length), std::string::npos);
        const std::string stripped = file.substr(0, at) + file.substr(at + length);
        const auto plain =
            pg::ImageCodec::decode(reinterpret_cast<const std::uint8_t*>(stripped.data()), stripped.size());
        ASSERT_TRUE(plain);
        EXPECT_EQ(std::memcmp(plain.image->data(), picture.image->data(), picture.image->byteCount()), 0);
    }
}
