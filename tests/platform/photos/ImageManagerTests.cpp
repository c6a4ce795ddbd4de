/*
 * Checks what the image managers deliver for a photo or video: how many results, in which order,
 * at what size, which way up and on which thread. The sample photos are half red and half blue and
 * stored sideways with an EXIF orientation, so both the pixel size and the colour at either end
 * reveal a missed rotation. Most tests go through the fixture's request helper, which collects
 * each delivery and lets the queues settle before returning the list. By default a request gives a
 * small degraded image and then the full one; high-quality, synchronous, cached, cancelled and
 * failed requests give just one result.
 */
#include "PhotosTestFixture.h"

#include "platform/photos/CachingImageManager.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/LocalIdentifier.h"

#include <atomic>
#include <mutex>

using namespace platform::photos;
using namespace photos_test;
using platform::foundation::RunLoop;
using platform::graphics::Image;
using platform::graphics::Orientation;
using platform::graphics::Size;

namespace {

// One call of a result handler, with the thread it came on noted at that moment, since it cannot
// be found out afterwards.
struct Delivery {
    ImagePtr image;
    ImageRequestInfo info;
    bool onMain = false;
};

// Red or blue (JPEG is lossy: the dominant channel decides).
char colourAt(const ImagePtr& image, int x, int y) {
    // Index 0 is blue and index 2 is red. The wide gap between the limits of 150 and 100 absorbs
    // JPEG errors, and a blended pixel near the border between the halves gives a question mark
    // instead of a guess.
    const std::uint8_t* p = image->pixelAt(x, y);
    if (p[2] > 150 && p[0] < 100) return 'R';
    if (p[0] > 150 && p[2] < 100) return 'B';
    return '?';
}

class ImageManagerTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        // Stored 80×40, left half red; EXIF 6 shows it turned clockwise: 40×80, red on top.
        writeFile(lib / "rotated.jpg", jpegWithExif(halves(80, 40), 6));
    }
    AssetPtr asset(const std::string& rel) {
        return library().assetWithLocalIdentifier(LocalIdentifier::forAsset(rel));
    }

    // Collects the deliveries of one request in the order they come. The list is shared with the
    // handler, so it stays alive for as long as the handler does.
    std::vector<Delivery> request(ImageManager& manager, const AssetPtr& a, Size target, ContentMode mode,
                                  ImageRequestOptions options, bool cancelAtOnce = false) {
        auto out = std::make_shared<std::vector<Delivery>>();
        auto id = manager.requestImageForAsset(
            a, target, mode, options, [out](ImagePtr image, const ImageRequestInfo& info) {
                out->push_back({image, info, RunLoop::main().isMainThread()});
            });
        // Cancels before settle(), so no delivery waiting on the main queue has had a chance to
        // run.
        if (cancelAtOnce) manager.cancelImageRequest(id);
        settle();
        return *out;
    }
};

} // namespace

TEST_F(ImageManagerTest, OpportunisticRequestDeliversDegradedThenFullUprightAtTheTargetSize) {
    auto a = asset("rotated.jpg");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pixelWidth(), 40);
    EXPECT_EQ(a->pixelHeight(), 80);

    auto got = request(ImageManager::defaultManager(), a, {20, 20}, ContentMode::AspectFit, {});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].info.degraded);
    ASSERT_TRUE(got[0].image);
    // The degraded image has to be smaller than the full one, which is 20 high.
    EXPECT_LT(got[0].image->pixelHeight(), 20);
    EXPECT_FALSE(got[1].info.degraded);
    ASSERT_TRUE(got[1].image);
    const ImagePtr& full = got[1].image;
    // The photo is shown as 40×80. Fitting it into 20×20 takes the smaller of 20/40 and 20/80,
    // which is 0.25, and gives 10×20.
    EXPECT_EQ(full->pixelWidth(), 10);
    EXPECT_EQ(full->pixelHeight(), 20);
    EXPECT_EQ(full->orientation(), Orientation::Up);
    // The colours meet at row 10 of 20, so rows 2 and 17 lie well inside the red and blue halves.
    // Without the turn the border would run the other way.
    EXPECT_EQ(colourAt(full, 5, 2), 'R');
    EXPECT_EQ(colourAt(full, 5, 17), 'B');
    EXPECT_TRUE(got[0].onMain);
    EXPECT_TRUE(got[1].onMain);
    // Both deliveries carry the same request number, so a caller can match them to one request.
    EXPECT_EQ(got[0].info.requestID, got[1].info.requestID);
}

// Fit uses the smaller scale and fill the larger: for 20×20 these are 0.25 and 0.5, giving 10×20
// and 20×40. Fill does not crop, so the result may exceed the target on one side. For 100×100 the
// fitting scale would be 1.25, which is held at 1, so the photo keeps its 40×80.
TEST_F(ImageManagerTest, ResultSizeFollowsTheContentModeAndNeverEnlarges) {
    struct Case {
        Size target;
        ContentMode mode;
        Size expected;
    } cases[] = {
        {{20, 20}, ContentMode::AspectFit, {10, 20}},
        {{20, 20}, ContentMode::AspectFill, {20, 40}},
        {{100, 100}, ContentMode::AspectFit, {40, 80}},
        {kImageManagerMaximumSize, ContentMode::AspectFit, {40, 80}},
    };
    for (const auto& c : cases) {
        // The size worked out in advance and the size of the delivered image are checked
        // separately, because callers may rely on the two agreeing.
        EXPECT_EQ(ImageManager::resultSize(40, 80, c.target, c.mode), c.expected);
        ImageRequestOptions o;
        o.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
        auto got = request(ImageManager::defaultManager(), asset("rotated.jpg"), c.target, c.mode, o);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0].image);
        EXPECT_EQ(got[0].image->pixelWidth(), c.expected.width);
        EXPECT_EQ(got[0].image->pixelHeight(), c.expected.height);
    }
}

TEST_F(ImageManagerTest, CancelledRequestEndsWithOneCancelledResult) {
    auto got = request(ImageManager::defaultManager(), asset("rotated.jpg"), {20, 20}, ContentMode::AspectFit,
                       {}, true);
    // Cancelling does not silence the handler: it gets one last call, so a caller waiting for an
    // answer is not left hanging.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].info.cancelled);
    EXPECT_FALSE(got[0].image);
    // Cancelling an unknown or finished request is harmless.
    ImageManager::defaultManager().cancelImageRequest(got[0].info.requestID);
    ImageManager::defaultManager().cancelImageRequest(987654);
}

TEST_F(ImageManagerTest, SynchronousRequestAnswersOnceBeforeReturning) {
    ImageRequestOptions o;
    o.synchronous = true; // opportunistic, but one result
    std::vector<Delivery> got;
    ImageManager::defaultManager().requestImageForAsset(asset("rotated.jpg"), {40, 40},
                                                        ContentMode::AspectFit, o,
                                                        [&](ImagePtr image, const ImageRequestInfo& info) {
                                                            // The thread is not measured here; true merely fills
                                                            // the field.
                                                            got.push_back({image, info, true});
                                                        });
    // There is no settle() before this check, so the result must have been delivered inside the
    // call itself.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].info.degraded);
    EXPECT_EQ(got[0].image->pixelHeight(), 40);
}

TEST_F(ImageManagerTest, UnreadablePhotoGivesAnErrorAndNoImage) {
    Data truncated = jpegWithExif(halves(64, 64), 1);
    // Keeping the first half leaves the beginning of the file intact but cuts the picture data
    // short.
    truncated.resize(truncated.size() / 2);
    writeFile(lib / "truncated.jpg", truncated);
    auto got =
        request(ImageManager::defaultManager(), asset("truncated.jpg"), {20, 20}, ContentMode::AspectFit, {});
    // Default options would normally bring two deliveries; an unreadable photo brings a single one
    // with the error and no degraded image first.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].image);
    ASSERT_TRUE(got[0].info.error);
    EXPECT_EQ(got[0].info.error->code, PhotosErrorCode::Unreadable);
}

TEST_F(ImageManagerTest, ImageDataComesAsStoredWithItsOrientation) {
    std::optional<Data> data;
    std::string uti;
    // Begins as Up, so the Right expected below can only have come from the handler.
    Orientation orientation = Orientation::Up;
    ImageManager::defaultManager().requestImageDataAndOrientationForAsset(
        asset("rotated.jpg"), {},
        [&](std::optional<Data> d, const std::string& u, Orientation o, const ImageRequestInfo&) {
            data = std::move(d);
            uti = u;
            orientation = o;
        });
    settle();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, *platform::foundation::Sandbox::readFile(lib / "rotated.jpg"));
    EXPECT_EQ(uti, "public.jpeg");
    // EXIF value 6 is reported as Right. The bytes are handed over unturned, so whoever decodes
    // them has to apply the orientation.
    EXPECT_EQ(orientation, Orientation::Right);
}

TEST_F(ImageManagerTest, VideoRequestsGiveTheLocalFileAndAStillFrame) {
    fs::copy_file(MEDIA_FIXTURES_DIR "/clip.mp4", lib / "clip.mp4");
    auto video = asset("clip.mp4");
    ASSERT_TRUE(video);
    std::shared_ptr<platform::media::Asset> got;
    // Begins as true, so a false value shows that the handler ran and did so off the main thread,
    // unlike the image results above.
    std::atomic<bool> onMain{true};
    ImageManager::defaultManager().requestAVAssetForVideo(
        video, {}, [&](std::shared_ptr<platform::media::Asset> v, const ImageRequestInfo&) {
            got = v;
            onMain = RunLoop::main().isMainThread();
        });
    settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(fs::path(got->path()), lib / "clip.mp4");
    EXPECT_TRUE(got->isPlayable());
    EXPECT_FALSE(onMain);

    ImageRequestOptions o;
    o.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
    auto frame = request(ImageManager::defaultManager(), video, {32, 32}, ContentMode::AspectFit, o);
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_TRUE(frame[0].image);
    EXPECT_EQ(frame[0].image->pixelWidth(), 32);
    // The width of 32 fills the target, and the height of 24 follows from the proportions of the
    // clip.
    EXPECT_EQ(frame[0].image->pixelHeight(), 24);

    // A photo is no video.
    std::optional<PhotosError> error;
    ImageManager::defaultManager().requestAVAssetForVideo(asset("rotated.jpg"), {},
                                                          [&](auto v, const ImageRequestInfo& info) {
                                                              EXPECT_FALSE(v);
                                                              error = info.error;
                                                          });
    settle();
    EXPECT_TRUE(error);
}

TEST_F(ImageManagerTest, CachingManagerAnswersPreparedImagesAtOnceWithinItsBudget) {
    CachingImageManager manager;
    manager.startCachingImagesForAssets({asset("rotated.jpg")}, {20, 20}, ContentMode::AspectFill, {});
    settle();
    EXPECT_EQ(manager.cachedImageCount(), 1u);
    auto got = request(manager, asset("rotated.jpg"), {20, 20}, ContentMode::AspectFill, {});
    // With the image already prepared for the same size and mode, the default options give the
    // full image straight away and no degraded one before it.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].info.degraded);
    EXPECT_EQ(got[0].image->pixelWidth(), 20);

    // The entry is dropped when asked for with the same asset, size, mode and options it was
    // prepared with.
    manager.stopCachingImagesForAssets({asset("rotated.jpg")}, {20, 20}, ContentMode::AspectFill, {});
    EXPECT_EQ(manager.cachedImageCount(), 0u);
    // Filling 20×20 from a 40×80 photo gives 20×40 pixels of 4 bytes, or 3200 bytes. The 10×10
    // request below gives 10×20 pixels, or 800 bytes, so keeping both would take 4000 and break
    // the limit.
    manager.setMaxBytes(20 * 40 * 4); // one such image
    request(manager, asset("rotated.jpg"), {20, 20}, ContentMode::AspectFill, {});
    request(manager, asset("rotated.jpg"), {10, 10}, ContentMode::AspectFill, {});
    EXPECT_LE(manager.cachedBytes(), 20u * 40 * 4);
    manager.stopCachingImagesForAllAssets();
    EXPECT_EQ(manager.cachedImageCount(), 0u);
}

TEST_F(ImageManagerTest, QuickDegradedImageComesFromTheMostReducedDecodeUprightAndInProportion) {
    // Stored 1600×800, left half red, EXIF 6: shown 800×1600 with red on top.
    writeFile(lib / "big.jpg", jpegWithExif(halves(1600, 800), 6));
    library().checkForChanges();
    auto a = asset("big.jpg");
    ASSERT_TRUE(a);
    // The degraded size is a quarter of the full result, with the longer side held to 128. For
    // 1024×1024 the full 512×1024 would give 128×256, which is cut to 64×128; for 200×200 the full
    // 100×200 gives 25×50 and the cap does not matter.
    struct Case {
        Size target;
        int degradedW, degradedH;
    } cases[] = {
        {{1024, 1024}, 64, 128},                               // full 512×1024: a quarter, at most 128 px
        {platform::photos::kImageManagerMaximumSize, 64, 128}, // full size: capped at 128 px
        {{200, 200}, 25, 50},                                  // full 100×200
    };
    for (const auto& c : cases) {
        // Calls the quick decode directly to check its size, direction and colours; the ordinary
        // request further down then shows that its first delivery has the same width.
        auto degraded =
            ImageManager::prepareDegradedImage(*a, lib / "big.jpg", c.target, ContentMode::AspectFit);
        ASSERT_TRUE(degraded);
        EXPECT_EQ(degraded->pixelWidth(), c.degradedW) << c.target.width;
        EXPECT_EQ(degraded->pixelHeight(), c.degradedH) << c.target.width;
        EXPECT_EQ(degraded->orientation(), Orientation::Up);
        EXPECT_EQ(colourAt(degraded, c.degradedW / 2, 2), 'R');
        // Samples the third row from the bottom, matching the third row from the top above, to
        // stay clear of the very edge.
        EXPECT_EQ(colourAt(degraded, c.degradedW / 2, c.degradedH - 3), 'B');
        auto got = request(ImageManager::defaultManager(), a, c.target, ContentMode::AspectFit, {});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0].info.degraded);
        EXPECT_EQ(got[0].image->pixelWidth(), c.degradedW);
        EXPECT_FALSE(got[1].info.degraded);
    }
    // Not a photo: no quick stand-in.
    EXPECT_FALSE(
        ImageManager::prepareDegradedImage(*a, lib / "missing.jpg", {100, 100}, ContentMode::AspectFit));
}
