#include "content/AsynchImage.h"
#include "tests/content/ContentFixture.h"

namespace {

using namespace tintora;
using platform::graphics::ImageCodec;
using platform::graphics::ImagePtr;
namespace dispatch = platform::foundation::dispatch;
namespace fs = std::filesystem;

// The colour of pixel (x, y) as r, g, b.
std::array<int, 3> asynchPixel(const ImagePtr& image, int x, int y) {
    const auto* p = image->pixels().data() + (static_cast<std::size_t>(y) * image->pixelWidth() + x) * 4;
    return {p[2], p[1], p[0]};
}

class AsynchImageTest : public content_test::ContentFixture {};

TEST_F(AsynchImageTest, AspectFillCrop) {
    // Left half red, right half blue, so the kept part shows where the image was drawn.
    auto halves = [](int w, int h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                bool left = x < w / 2, top = y < h / 2;
                p[0] = left ? 0 : 255;
                p[1] = top ? 0 : 128;
                p[2] = left ? 255 : 0;
                p[3] = 255;
            }
        return platform::graphics::Image::create(w, h, std::move(px));
    };
    // 200 x 100 into 100 x 100: factor 1, drawn at x = -50; 100 x 300: drawn at y = -100;
    // 50 x 50: factor 2 at (0, 0).
    auto wide = AsynchImage::imageByScalingAndCropping({100, 100}, halves(200, 100));
    EXPECT_EQ(asynchPixel(wide, 5, 75), (std::array<int, 3>{255, 128, 0})); // source x 55: left, red
    EXPECT_EQ(asynchPixel(wide, 60, 10), (std::array<int, 3>{0, 0, 255}));  // source x 110: right, blue
    auto tall = AsynchImage::imageByScalingAndCropping({100, 100}, halves(100, 300));
    EXPECT_EQ(asynchPixel(tall, 10, 40), (std::array<int, 3>{255, 0, 0}));   // source y 140: top half
    EXPECT_EQ(asynchPixel(tall, 10, 60), (std::array<int, 3>{255, 128, 0})); // source y 160: lower half
    auto small = AsynchImage::imageByScalingAndCropping({100, 100}, halves(50, 50));
    EXPECT_EQ(asynchPixel(small, 90, 90), (std::array<int, 3>{0, 128, 255}));
    EXPECT_EQ(asynchPixel(small, 10, 10), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(AsynchImageTest, CacheNamesAreFixedDigestsWithTheLinksExtension) {
    const std::string a = AsynchImage::getUniqueName("https://h/p/photo.JPG");
    EXPECT_EQ(a, AsynchImage::getUniqueName("https://h/p/photo.JPG"));
    EXPECT_NE(a, AsynchImage::getUniqueName("https://h/p/photo2.JPG"));
    ASSERT_GT(a.size(), 4u);
    EXPECT_EQ(a.substr(a.size() - 4), ".JPG");
    // A signed 64-bit decimal before the dot.
    std::size_t used = 0;
    (void)std::stoll(a.substr(0, a.size() - 4), &used);
    EXPECT_EQ(used, a.size() - 4);
}

TEST_F(AsynchImageTest, WebLinksAnswerEveryCallerAndCacheAcrossLaunches) {
    const fs::path served = root() / "served";
    fs::create_directories(served / "thumbs");
    std::ofstream(served / "thumbs" / "photo one.JPG", std::ios::binary)
        << content_test::bytesOf(ImageCodec::jpegData(content_test::solidImage(40, 30, {250, 10, 10}), 0.9));
    trustTestServer();
    std::string link;
    {
        test_support::PackServer server(served);
        link = server.url("/thumbs/photo one.JPG"); // a space: encoded before the download
        auto loader = AsynchImage::initWithLink(link);
        std::vector<ImagePtr> answers;
        loader->asynchFetchOnQueue(nullptr, true, [&](const ImagePtr& i) { answers.push_back(i); });
        loader->asynchFetchOnQueue(nullptr, true, [&](const ImagePtr& i) { answers.push_back(i); });
        ASSERT_TRUE(runMainUntil([&] { return answers.size() == 2; }));
        dispatch::settle();
        ASSERT_TRUE(answers[0] && answers[1]);
        EXPECT_EQ(server.log().size(), 1u); // one download for both callers
        EXPECT_EQ(answers[0]->pixelWidth(), 40);
    }
    // Stored as JPEG under the link's own extension.
    const fs::path cached = AsynchImage::getImagePath(AsynchImage::getUniqueName(link));
    ASSERT_TRUE(fs::is_regular_file(cached));
    EXPECT_EQ(cached.extension(), ".JPG");
    std::ifstream in(cached, std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    // A later launch with the server gone finds it in the cache.
    auto later = AsynchImage::initWithLink(link);
    ImagePtr again;
    bool answered = false;
    later->asynchFetchOnQueue(nullptr, true, [&](const ImagePtr& i) {
        again = i;
        answered = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return answered; }));
    ASSERT_TRUE(again);
    EXPECT_NEAR(asynchPixel(again, 20, 15)[0], 250, 8);
}

// The image library's own disk cache in a fresh sandbox (no cache folder yet): a picture
// loaded from the server is there for a later launch with the server gone.
TEST_F(AsynchImageTest, TheImageLibraryKeepsDownloadsOnDiskForALaunchWithoutTheServer) {
    const fs::path served = root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "green.png", std::ios::binary)
        << content_test::bytesOf(ImageCodec::pngData(content_test::solidImage(24, 16, {10, 240, 10})));
    trustTestServer();
    auto& manager = platform::net::WebImageManager::shared();
    auto load = [&manager](const std::string& url) {
        ImagePtr image;
        bool answered = false;
        manager.loadImageWithURL(url, 0, [&](const ImagePtr& i, const std::string&, const std::string&) {
            image = i;
            answered = true;
        });
        EXPECT_TRUE(runMainUntil([&] { return answered; }));
        dispatch::settle();
        return image;
    };
    std::string url;
    {
        test_support::PackServer server(served);
        url = server.url("/green.png");
        ASSERT_FALSE(fs::exists(manager.diskCachePathForURL(url).parent_path()));
        ASSERT_TRUE(load(url));
    }
    EXPECT_TRUE(fs::is_regular_file(manager.diskCachePathForURL(url)));
    manager.resetForTesting(); // a new launch: nothing in memory
    auto again = load(url);
    ASSERT_TRUE(again);
    EXPECT_NEAR(asynchPixel(again, 12, 8)[1], 240, 2);
}

// A picture already in the disk cache does not queue behind downloads: with every download
// slot held by a stalled server, it still answers.
TEST_F(AsynchImageTest, DiskCachedPicturesDoNotWaitForDownloadSlots) {
    const fs::path served = root() / "served";
    fs::create_directories(served);
    const auto png = ImageCodec::pngData(content_test::solidImage(8, 8, {200, 30, 30}));
    const int slots = platform::net::WebImageManager::kDefaultMaxConcurrentDownloads;
    for (int i = 0; i < slots; ++i)
        std::ofstream(served / ("slow" + std::to_string(i) + ".png"), std::ios::binary)
            << content_test::bytesOf(png);
    trustTestServer();
    auto& manager = platform::net::WebImageManager::shared();
    test_support::PackServer server(served);
    server.holdAfter(0);
    int slowAnswers = 0;
    for (int i = 0; i < slots; ++i)
        manager.loadImageWithURL(
            server.url("/slow" + std::to_string(i) + ".png"), 0,
            [&](const ImagePtr&, const std::string&, const std::string&) { ++slowAnswers; });
    const std::string cachedURL = server.url("/cached.png"); // never served: only on disk
    const fs::path cachedFile = manager.diskCachePathForURL(cachedURL);
    fs::create_directories(cachedFile.parent_path());
    std::ofstream(cachedFile, std::ios::binary) << content_test::bytesOf(png);
    ImagePtr cached;
    manager.loadImageWithURL(cachedURL, 0,
                             [&](const ImagePtr& i, const std::string&, const std::string&) { cached = i; });
    EXPECT_TRUE(runMainUntil([&] { return cached != nullptr; }));
    EXPECT_EQ(slowAnswers, 0);
    server.release();
    EXPECT_TRUE(runMainUntil([&] { return slowAnswers == slots; }));
    dispatch::settle();
}

TEST_F(AsynchImageTest, LoadersFromRemoteRecordsNeverReadLocalFiles) {
    const fs::path file = root() / "secret.png";
    std::ofstream(file, std::ios::binary)
        << content_test::bytesOf(ImageCodec::pngData(content_test::solidImage(4, 4, {1, 2, 3})));
    auto remote = vrnkit::VRObject::initWithInfo<AsynchImage>({{"imageLink", file.string()}});
    bool answered = false;
    ImagePtr got;
    remote->fetch([&](const ImagePtr& i) {
        got = i;
        answered = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return answered; }));
    EXPECT_FALSE(got);
    // The app's own link to the same file is read.
    auto own = AsynchImage::initWithLink(file.string());
    answered = false;
    own->fetch([&](const ImagePtr& i) {
        got = i;
        answered = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return answered; }));
    EXPECT_TRUE(got);
}

} // namespace
