// The filter catalogue: its categories and locations, recorded and fallback lookup
// images, thumbnails from several threads, filter-pack downloads, and the packaged looks.

#include "photoeditor/VRNFilterManager.h"
#include "content/ShopInfoCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gl/filters/LookupFilter.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/BuildSettings.h"
#include "projects/services/UserPreference.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FilterReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tintora {
namespace {

using platform::foundation::Value;
using platform::graphics::ImagePtr;

// The trailing slash matters, because the path checks below append "filters/2/lookup05.png"
// straight to this text. Its host must also match the allow-list entry that SetUp() writes.
const char* const kMainBase = "https://cdn.example.test/assets/";

// Loads a packaged table from the main bundle, with the filter number padded to two digits:
// category 2, filter 5 reads content/filters/2/lookup05.png. A failed decode comes back as null,
// so callers assert on the result before using its pixels. Category comes first here, while the
// manager's thumbnail and lookup calls take the filter first.
ImagePtr lookImage(int category, int filter) {
    char name[16];
    std::snprintf(name, sizeof name, "lookup%02d", filter);
    auto path = platform::foundation::Bundle::main().pathForResource(
        name, "png", "content/filters/" + std::to_string(category));
    auto decoded = platform::graphics::ImageCodec::decodeFile(path);
    return decoded ? decoded.image : nullptr;
}

class CountingFilterDelegate : public VRNFilterManagerDelegate {
public:
    // Counts calls in a plain int with no lock, so tests read the total only after
    // harness->settle() has returned.
    void updateViewsForNewFilterCategory() override { ++updates; }
    int updates = 0;
};

class VRNFilterManagerTest : public ::testing::Test {
protected:
    // The allow-list and the "BaseURL" node go in before launch(), so that start-up already finds
    // both. The manager is one shared instance, which is why its recorded images are cleared here
    // for each test rather than by building a new one.
    void SetUp() override {
        harness = std::make_unique<testing::AppHarness>();
        // A "BaseURL" counts only for a host on the content allow-list.
        platform::services::BuildSettings::shared().setValue(
            platform::services::BuildSettings::kContentHostAllowList,
            platform::foundation::Array{Value(std::string("cdn.example.test"))});
        harness->database().setNode("BaseURL",
                                    Value(platform::foundation::Dictionary{{"mainBase", Value(kMainBase)}}));
        harness->launch();
        harness->settle();
        manager().loadAllFilters(); // a run's empty table, whatever earlier tests recorded
    }
    void TearDown() override { harness.reset(); }
    static VRNFilterManager& manager() { return VRNFilterManager::sharedInstance(); }
    std::unique_ptr<testing::AppHarness> harness;
};

TEST_F(VRNFilterManagerTest, SixCategoriesWithTheirTitlesCountsAndLocations) {
    auto& m = manager();
    EXPECT_TRUE(VRNFilterManager::isCreated()); // start-up made it
    EXPECT_EQ(m.getNumberOfFilterCategory(), 6);
    EXPECT_EQ(m.getToolBarItems(), (std::vector<std::string>{"Basic", "Black & White", "Duo Tone", "Summer",
                                                             "Vintage", "Western"}));
    // Each count includes entry 0, lookup00.png, so the 16 filters of category 0 end at
    // lookup15.png.
    const std::vector<int> counts = {16, 16, 9, 13, 12, 10};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m.getNumberOfFiltersOfCategory(c), counts[static_cast<std::size_t>(c)]);
        EXPECT_EQ(m.arrFilterCategory[static_cast<std::size_t>(c)]->arrFilters.front(), "lookup00.png");
        // Compares the handles and not the contents: the two lists may describe the same category
        // but must not share one object, or a change to one would show in the other.
        EXPECT_NE(m.arrFilterCategory[static_cast<std::size_t>(c)],
                  m.arrFilterCategoryLocal[static_cast<std::size_t>(c)]);
    }
    EXPECT_EQ(m.arrFilterCategory[0]->arrFilters.back(), "lookup15.png");
    // This call takes the category first and the filter second, the reverse of
    // lookUpImageOfFilter() and getThumbnailForFilterIndex().
    EXPECT_EQ(m.getPathForFilterImage(2, 5), std::string(kMainBase) + "filters/2/lookup05.png");
    EXPECT_EQ(m.getPathForFilterImage(0, 12), std::string(kMainBase) + "filters/0/lookup12.png");
}

TEST_F(VRNFilterManagerTest, FallbackUntilFetchedThenTheRecordedImageAndOnlyTablesAreRecorded) {
    auto& m = manager();
    // Thumbnails are rendered from this image, and the comparison with imgOriginal() further down
    // relies on it.
    m.setOriginalImage(filterref::testPattern(48, 36));
    const auto fallback = VRNFilterManager::fallbackLookupImage();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(m.lookUpImageOfFilter(5, 2), fallback);
    EXPECT_FALSE(m.isImageDownloaded(5, 2));

    const auto look = lookImage(2, 5);
    ASSERT_TRUE(look);
    // Handing the table to the thumbnail call is what records it. Afterwards the lookup returns
    // that same image instead of the fallback.
    EXPECT_TRUE(m.getThumbnailForFilterIndex(5, 2, look));
    EXPECT_TRUE(m.isImageDownloaded(5, 2));
    EXPECT_EQ(m.lookUpImageOfFilter(5, 2), look);

    // A 256 x 256 image is no table: not recorded, logged, the fallback renders.
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it is removed right after the one call it watches.
    // Left in place past an early return from an ASSERT, a later log line would write to a
    // destroyed vector.
    platform::foundation::log::setSink(
        [&](platform::foundation::log::Level, const std::string& line) { lines.push_back(line); });
    auto small = filterref::checkerboard(256, 256, 4, 0, 255);
    auto thumb = m.getThumbnailForFilterIndex(3, 0, small);
    platform::foundation::log::setSink({});
    EXPECT_NE(m.lookUpImageOfFilter(3, 0), small);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("256 x 256"), std::string::npos);
    // The fallback is the identity table, as the last test confirms, so the thumbnail must equal
    // the original apart from a rounding step of 1.
    EXPECT_LE(filterref::compare(thumb, m.imgOriginal()).maximum, 1);

    // Out of range: no thumbnail.
    EXPECT_EQ(m.getThumbnailForFilterIndex(16, 0, look), nullptr);
    // Both limits are tried at their first bad value: category 0 holds filters 0 to 15, and the
    // categories run from 0 to 5.
    EXPECT_EQ(m.getThumbnailForFilterIndex(0, 6, look), nullptr);
    EXPECT_FALSE(m.isImageDownloaded(16, 0));
}

TEST_F(VRNFilterManagerTest, EightThreadsRenderEightLooksAtOnceEachItsOwn) {
    auto& m = manager();
    const auto base = filterref::photoLike(96, 72);
    m.setOriginalImage(base);
    // Pairs are category, then filter. The thread body swaps them to suit the argument order of
    // the thumbnail call.
    const std::vector<std::pair<int, int>> looks = {{0, 1}, {0, 7}, {1, 3}, {1, 9},
                                                    {2, 2}, {3, 5}, {4, 8}, {5, 2}};
    // The result vector gets its full size before any thread starts. Each thread then writes only
    // its own slot, so no lock is needed and nothing reallocates under a running thread.
    std::vector<ImagePtr> tables, thumbs(looks.size());
    for (auto [c, f] : looks)
        tables.push_back(lookImage(c, f));
    std::vector<std::thread> threads;
    // The index is captured by value because the loop moves on while earlier threads are still
    // running.
    for (std::size_t i = 0; i < looks.size(); ++i)
        threads.emplace_back(
            [&, i] { thumbs[i] = m.getThumbnailForFilterIndex(looks[i].second, looks[i].first, tables[i]); });
    for (auto& t : threads)
        t.join();
    const auto basePixels = filterref::fromImage(base);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        ASSERT_TRUE(thumbs[i]) << i;
        EXPECT_EQ(thumbs[i]->pixelWidth(), 96);
        // The expected picture is worked out on the CPU from the same base and table. If two
        // threads mixed up their tables, a thumbnail would show another look and differ by far
        // more than 2.
        auto expected = filterref::toImage(filterref::lookup(basePixels, filterref::fromImage(tables[i])));
        EXPECT_LE(filterref::compare(thumbs[i], expected).maximum, 2) << i;
    }
}

TEST_F(VRNFilterManagerTest, PackDownloadRecordsTheGroupOnceAndFontPacksChangeNothing) {
    auto& m = manager();
    auto delegate = std::make_shared<CountingFilterDelegate>();
    m.setFilterManger(delegate);
    auto preference = UserPreference::defaultPreference();
    // Groups may already be stored, so the later checks compare against this starting count and
    // not against zero.
    const auto before = preference->downloadedFilterGroups().size();
    // Posts from a thread other than the test's own. The join only tells that post() has returned,
    // so the test calls settle() before it reads any effect.
    auto post = [](ContentPackInstalled pack, std::string title) {
        pack.title = std::move(title);
        std::thread([pack] { ContentPackInstalled::post(pack); }).join();
    };
    post(ContentPackInstalled::fontPack("Quicksand"), "Fonts");
    harness->settle();
    EXPECT_EQ(preference->downloadedFilterGroups().size(), before);
    EXPECT_EQ(delegate->updates, 0);

    const auto pack = ContentPackInstalled::filterPack("RetroPack");
    // The same pack arrives twice. The stored groups grow by one, yet the delegate hears of both
    // posts, hence 2 updates. The category count stays at 6, as a downloaded group is kept in the
    // preferences and adds no category here.
    post(pack, "Retro");
    post(pack, "Retro");
    harness->settle();
    auto groups = preference->downloadedFilterGroups();
    ASSERT_EQ(groups.size(), before + 1);
    EXPECT_EQ(groups.back()["filterGroupName"].toString(), "RetroPack");
    EXPECT_EQ(groups.back()["filterCategoryName"].toString(), "Retro");
    EXPECT_EQ(m.getNumberOfFilterCategory(), 6);
    EXPECT_EQ(delegate->updates, 2);
    // The manager outlives this test, so the local delegate is detached from it.
    m.setFilterManger(nullptr);
}

TEST_F(VRNFilterManagerTest, PackagedLooksAreRealGrades) {
    auto& m = manager();
    const auto identity = filterref::fromImage(filterref::identityLookupImage());
    EXPECT_EQ(
        filterref::compare(VRNFilterManager::fallbackLookupImage(), filterref::identityLookupImage()).maximum,
        0);
    int looks = 0;
    for (int c = 0; c < m.getNumberOfFilterCategory(); ++c)
        for (int f = 1; f < m.getNumberOfFiltersOfCategory(c); ++f) {
            SCOPED_TRACE("category " + std::to_string(c) + " filter " + std::to_string(f));
            auto image = lookImage(c, f);
            ASSERT_TRUE(image);
            ++looks;
            ASSERT_EQ(image->pixelWidth(), 512);
            ASSERT_EQ(image->pixelHeight(), 512);
            auto table = filterref::fromImage(image);
            double distance = 0;
            int steepest = 0;
            bool opaque = true;
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) {
                    const float* p = table.at(x, y);
                    opaque &= p[3] == 1.0f;
                    for (int k = 0; k < 3; ++k)
                        distance += std::fabs(p[k] - identity.at(x, y)[k]) * 255;
                    // Neighbours along red (x), green (y) and blue (the next tile).
                    const int blue = 8 * (y / 64) + x / 64;
                    std::vector<const float*> next;
                    // The last column of a tile is left out, since the pixel after it belongs to
                    // the next tile, where red starts again from 0 and would look like a steep
                    // jump.
                    if (x % 64 < 63) next.push_back(table.at(x + 1, y));
                    if (y % 64 < 63) next.push_back(table.at(x, y + 1));
                    // A table is 8 by 8 tiles of 64 by 64, one tile per blue level. Pixel (130,
                    // 70) has red 2, green 6 and blue 10, and its blue neighbour is (194, 70).
                    // After blue 7 the formula wraps to the first tile of the next row.
                    if (blue < 63)
                        next.push_back(table.at((blue + 1) % 8 * 64 + x % 64, (blue + 1) / 8 * 64 + y % 64));
                    for (const float* q : next)
                        for (int k = 0; k < 3; ++k)
                            steepest = std::max(steepest,
                                                static_cast<int>(std::lround(std::fabs(p[k] - q[k]) * 255)));
                }
            EXPECT_TRUE(opaque);
            // This is the mean change per colour channel on a 0 to 255 scale. A plain copy of the
            // identity table would score 0 and fail.
            EXPECT_GE(distance / (512.0 * 512 * 3), 4.0);
            // An even ramp of 64 levels over 0 to 255 climbs about 4 per step, so 16 allows
            // roughly four times that slope before a look counts as banded or broken.
            EXPECT_LE(steepest, 16);
        }
    // Entry 0 of each category is skipped by the loop, which leaves 15 + 15 + 8 + 12 + 11 + 9.
    EXPECT_EQ(looks, 70);

    // A packaged look through the engine matches the CPU lookup.
    const auto pattern = filterref::testPattern(64, 48);
    auto look = lookImage(4, 6);
    auto filter = std::make_shared<platform::gl::LookupFilter>();
    auto photoSource = platform::gl::StillImageSource::create(pattern);
    auto lutSource = platform::gl::StillImageSource::create(look);
    // Input 0 is the photo and input 1 the table; swapping them would grade the table by the
    // photo.
    photoSource->addTarget(filter, 0);
    lutSource->addTarget(filter, 1);
    // The capture request comes before either source is processed, because the frame wanted is the
    // one those calls render.
    filter->useNextFrameForImageCapture();
    lutSource->processImage();
    photoSource->processImage();
    auto out = filter->imageFromCurrentFramebuffer();
    auto expected =
        filterref::toImage(filterref::lookup(filterref::fromImage(pattern), filterref::fromImage(look)));
    EXPECT_LE(filterref::compare(out, expected).maximum, 2);
}

} // namespace
} // namespace tintora
