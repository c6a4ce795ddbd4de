#include "PhotosTestFixture.h"

#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/photos/PhotoDecodeCache.h"

#include <thread>

using namespace photos_test;
using platform::graphics::ImageCodec;
using platform::graphics::ImageThumbnailDecoder;
using platform::photos::PhotoDecodeCache;

namespace {

class PhotoDecodeCacheTest : public PhotosTest {
protected:
    void TearDown() override {
        cache.setLimitBytes(PhotoDecodeCache::kDefaultLimitBytes);
        cache.clear();
        PhotosTest::TearDown();
    }
    PhotoDecodeCache& cache = PhotoDecodeCache::shared();
};

// A cached decode gives the very pixels a fresh decode of the file gives, at each size it
// is asked at (whole, reduced by the JPEG decoder, box-reduced PNG), once per size.
TEST_F(PhotoDecodeCacheTest, ACachedDecodeGivesTheSamePixelsOncePerSize) {
    auto photo = makeImage(640, 480, [](int x, int y) {
        return std::array<std::uint8_t, 3>{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)};
    });
    const auto jpeg = dir / "photo.jpg", png = dir / "photo.png";
    writeFile(jpeg, jpegWithExif(photo, 6));
    writeFile(png, pngOf(photo));
    struct Case {
        fs::path file;
        int w, h;
    };
    const Case cases[] = {{jpeg, 0, 0}, {jpeg, 100, 100}, {jpeg, 300, 200}, {png, 0, 0}, {png, 150, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto fresh = c.w ? ImageThumbnailDecoder::decodeFile(c.file.string(), c.w, c.h)
                               : ImageCodec::decodeFile(c.file.string());
        ASSERT_TRUE(fresh);
        const auto before = cache.decodeCount();
        const auto first = cache.decode(c.file, c.w, c.h);
        const auto again = cache.decode(c.file, c.w, c.h);
        ASSERT_TRUE(first && again);
        EXPECT_EQ(cache.decodeCount(), before + 1);
        EXPECT_EQ(again.image, first.image);
        EXPECT_EQ(first.image->pixelWidth(), fresh.image->pixelWidth());
        EXPECT_EQ(first.image->orientation(), fresh.image->orientation());
        EXPECT_TRUE(first.image->pixels() == fresh.image->pixels());
    }
}

// A replaced file is decoded anew; a file that cannot be decoded is not kept, so it is
// tried again once it can be.
TEST_F(PhotoDecodeCacheTest, AReplacedOrBrokenFileIsDecodedAgain) {
    const auto file = dir / "p.png";
    writeFile(file, pngOf(halves(40, 20)));
    setFileTime(file, 1'700'000'000);
    const auto first = cache.decode(file, 0, 0);
    ASSERT_TRUE(first);
    writeFile(file, pngOf(halves(20, 40)));
    setFileTime(file, 1'700'000'100);
    const auto second = cache.decode(file, 0, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.image->pixelWidth(), 20);

    // Replaced by a picture of the same pixel size in a file of the same length: only the
    // time tells the two apart.
    const auto same = dir / "same.png";
    auto redLeft = pngOf(halves(40, 20));
    auto blueLeft = pngOf(makeImage(40, 20, [](int x, int) {
        return x < 20 ? std::array<std::uint8_t, 3>{0, 0, 255} : std::array<std::uint8_t, 3>{255, 0, 0};
    }));
    // Bytes after the end chunk are not read: they even the two lengths.
    redLeft.resize(std::max(redLeft.size(), blueLeft.size()), 0);
    blueLeft.resize(redLeft.size(), 0);
    writeFile(same, redLeft);
    setFileTime(same, 1'700'000'000);
    const auto before = cache.decode(same, 0, 0);
    ASSERT_TRUE(before);
    EXPECT_EQ(before.image->pixelAt(0, 0)[2], 255) << "red on the left";
    writeFile(same, blueLeft);
    setFileTime(same, 1'700'000'100);
    const auto after = cache.decode(same, 0, 0);
    ASSERT_TRUE(after);
    EXPECT_EQ(after.image->pixelAt(0, 0)[2], 0) << "the replacement's blue on the left";
    EXPECT_EQ(after.image->pixelAt(0, 0)[0], 255) << "the replacement's blue on the left";

    const auto broken = dir / "broken.jpg";
    writeText(broken, "not a photo");
    EXPECT_FALSE(cache.decode(broken, 0, 0));
    writeFile(broken, pngOf(halves(8, 8)));
    EXPECT_TRUE(cache.decode(broken, 0, 0));
}

// Within its limit the cache lets the least recently used decodes go; requests for one
// decode made together share it.
TEST_F(PhotoDecodeCacheTest, TheLimitLetsTheLeastRecentlyUsedGoAndConcurrentRequestsShareADecode) {
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir / ("p" + std::to_string(i) + ".png"));
        writeFile(files.back(), pngOf(halves(100, 100))); // 40,000 bytes decoded
    }
    cache.setLimitBytes(100'000);
    for (const auto& f : files)
        ASSERT_TRUE(cache.decode(f, 0, 0));
    EXPECT_EQ(cache.cachedBytes(), 80'000u);
    auto count = cache.decodeCount();
    cache.decode(files[2], 0, 0);
    EXPECT_EQ(cache.decodeCount(), count);
    cache.decode(files[0], 0, 0); // the first went
    EXPECT_EQ(cache.decodeCount(), count + 1);

    cache.clear();
    count = cache.decodeCount();
    std::vector<std::thread> threads;
    std::vector<platform::graphics::ImagePtr> images(8);
    for (std::size_t i = 0; i < images.size(); ++i)
        threads.emplace_back([&, i] { images[i] = cache.decode(files[1], 0, 0).image; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(cache.decodeCount(), count + 1);
    for (const auto& image : images)
        EXPECT_EQ(image, images[0]);
}

} // namespace
