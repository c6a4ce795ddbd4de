// The album list over a real folder library: order by kind in each mode, the filter per
// build, the models' counts and display order, and library changes.

#include "PickerTestSupport.h"

#include "mediapicker/PhotoManager.h"

#include <mutex>

using namespace mediapicker;
using namespace picker_test;

namespace {

class RecordingManagerDelegate : public PhotoManagerDelegate {
public:
    // The answer to the access prompt is first noticed on the answering thread, so calls are
    // recorded under a lock and read as a copy.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex);
        return recorded;
    }
    void clear() {
        std::lock_guard lock(mutex);
        recorded.clear();
    }
    void userAuthorized(bool a) override { record(a ? "authorized" : "unauthorized"); }
    void showEmptyMediaWarning() override { record("showEmpty"); }
    void photoLibraryChanged(const ph::Change&) override { record("libraryChanged"); }
    void hideEmptyMediaWarning() override { record("hideEmpty"); }
    void firstTimeAuthorization() override { record("firstTime"); }
    void reloadPhotoCollection(const ph::Change&) override { record("reloadCollection"); }
    void userAccessFirstTime() override { record("accessFirstTime"); }
    void willStartFetchingAssets() override { record("willStartFetching"); }
    void didEndStartFetchingAssets() override { record("didEndFetching"); }

private:
    void record(std::string call) {
        std::lock_guard lock(mutex);
        recorded.push_back(std::move(call));
    }
    mutable std::mutex mutex;
    std::vector<std::string> recorded;
};

constexpr double kOld = kBase;

class PhotoManagerTest : public PickerTest {
protected:
    std::vector<std::string> names(const PhotoManager& m) {
        std::vector<std::string> out;
        for (const auto& a : m.albumList)
            out.push_back(a->strAlbumName);
        return out;
    }
    void video(const std::string& rel, const char* fixture, double date) {
        fs::create_directories((lib / rel).parent_path());
        fs::copy_file(fs::path(MEDIA_FIXTURES_DIR) / fixture, lib / rel);
        setFileTime(lib / rel, date);
    }
};

} // namespace

TEST_F(PhotoManagerTest, AlbumOrderByKindInEachMode) {
    photo("a.jpg", kOld);
    photo("Trips/t1.jpg", kOld + 10);
    photo("Zoo/z1.jpg", kOld + 20);
    photo("new.jpg", 4.0e9); // "recently added" (dated in the future of any test run)
    video("Zoo/clip.mp4", "clip.mp4", kOld + 30);
    writeBytes(lib / ".favorites.json", {'[', '"', 'a', '.', 'j', 'p', 'g', '"', ']'});
    library().checkForChanges();
    auto d = std::make_shared<RecordingManagerDelegate>();
    struct Case {
        std::int64_t type;
        std::vector<std::string> order;
    } cases[] = {
        // Photos: the main album, then recently added, then the others as the library lists them.
        {1, {"Recents", "Recently Added", "Favorites", "Trips", "Zoo"}},
        // Videos: the videos album first, the main album second; photo-only albums are left out.
        {2, {"Videos", "Recents", "Zoo"}},
        {0, {"Recents", "Favorites", "Videos", "Recently Added", "Trips", "Zoo"}},
    };
    for (const auto& c : cases) {
        auto m = PhotoManager::photoManagerWithType(c.type, d);
        EXPECT_EQ(names(*m), c.order) << "mode " << c.type;
        // The filter is made for each build: a later build with another type follows it.
        m->fetchAlbumsWithMediaType(c.type == 1 ? 2 : 1);
        EXPECT_NE(names(*m), c.order) << "mode " << c.type;
    }
}

TEST_F(PhotoManagerTest, LimitedAccessListsOnlyTheChosenAssets) {
    photo("a.jpg", kOld);
    photo("b.jpg", kOld + 1);
    photo("Trips/t1.jpg", kOld + 2);
    library().checkForChanges();
    library().setLimitedSelection({idOf("b.jpg")});
    library().setAuthorizationStatus(ph::AuthorizationStatus::Limited);
    auto d = std::make_shared<RecordingManagerDelegate>();
    auto m = PhotoManager::photoManagerWithType(1, d);
    ASSERT_EQ(names(*m), std::vector<std::string>{"Recents"});
    EXPECT_EQ(m->albumList[0]->getMediaCount(), 1);
    EXPECT_EQ(d->calls().front(), "authorized");
}

TEST_F(PhotoManagerTest, FirstLaunchAsksThenBuilds) {
    photo("a.jpg", kOld);
    library().setAuthorizationStatus(ph::AuthorizationStatus::NotDetermined);
    auto d = std::make_shared<RecordingManagerDelegate>();
    // The answer's first notice comes on the answering thread, whenever that runs.
    auto withoutAnswerNotice = [&] {
        std::vector<std::string> out;
        for (const auto& c : d->calls())
            if (c != "willStartFetching") out.push_back(c);
        return out;
    };
    auto m = PhotoManager::photoManagerWithType(1, d);
    EXPECT_EQ(withoutAnswerNotice(),
              (std::vector<std::string>{"firstTime", "unauthorized", "didEndFetching", "showEmpty"}));
    settle();
    EXPECT_EQ(withoutAnswerNotice(),
              (std::vector<std::string>{"firstTime", "unauthorized", "didEndFetching", "showEmpty",
                                        "didEndFetching", "hideEmpty", "accessFirstTime"}));
    const auto all = d->calls();
    EXPECT_EQ(std::count(all.begin(), all.end(), "willStartFetching"), 1);
    EXPECT_EQ(m->getAlbumCount(), 1);
}

TEST_F(PhotoManagerTest, ModelsCountSupportedItemsNewestFirst) {
    photo("Trips/old.jpg", kOld);
    photo("Trips/new.jpg", kOld + 100);
    video("Trips/clip.mp4", "clip.mp4", kOld + 50);
    fs::copy_file(lib / "Trips/clip.mp4", lib / "Trips/phone.3Gp");
    setFileTime(lib / "Trips/phone.3Gp", kOld + 60);
    library().checkForChanges();
    auto d = std::make_shared<RecordingManagerDelegate>();
    auto m = PhotoManager::photoManagerWithType(0, d);
    auto trips = m->getAlbumModelAtIndex(m->findAlbumIndexByName("Trips"));
    ASSERT_TRUE(trips);
    EXPECT_EQ(trips->getMediaCount(), 4); // the fetch count until the models are made
    EXPECT_FALSE(trips->getMediaModelAtIndex(0));
    trips->refetchItems();
    EXPECT_EQ(trips->getMediaCount(), 3);
    EXPECT_EQ(trips->getVideoMediaCount(), 1);
    EXPECT_EQ(trips->getImageMediaCount(), 2);
    EXPECT_EQ(trips->getMediaModelAtIndex(0)->getMediaAsset()->originalFilename(), "new.jpg");
    EXPECT_EQ(trips->getMediaModelAtIndex(2)->getMediaAsset()->originalFilename(), "old.jpg");
    EXPECT_FALSE(trips->getMediaModelAtIndex(3));
    EXPECT_TRUE(m->mediaExist(idOf("old.jpg")));
    // A photo is outside the video filter.
    auto videos = PhotoManager::photoManagerWithType(2, d);
    EXPECT_FALSE(videos->mediaExist(idOf("old.jpg")));
}

TEST_F(PhotoManagerTest, LibraryChangesUpdateTheAlbumList) {
    photo("a.jpg", kOld);
    photo("Trips/t1.jpg", kOld + 1);
    photo("Trips/t2.jpg", kOld + 2);
    library().checkForChanges();
    auto d = std::make_shared<RecordingManagerDelegate>();
    auto m = PhotoManager::photoManagerWithType(1, d);
    ASSERT_EQ(names(*m), (std::vector<std::string>{"Recents", "Trips"}));
    d->clear();
    photo("Trips/t3.jpg", kOld + 3);
    library().checkForChanges();
    settle();
    EXPECT_EQ(d->calls(), (std::vector<std::string>{"hideEmpty", "reloadCollection"}));
    d->clear();
    for (const char* f : {"Trips/t1.jpg", "Trips/t2.jpg", "Trips/t3.jpg"})
        fs::remove(lib / f);
    library().checkForChanges();
    settle();
    EXPECT_EQ(names(*m), std::vector<std::string>{"Recents"});
    EXPECT_EQ(d->calls(), (std::vector<std::string>{"libraryChanged", "hideEmpty", "reloadCollection"}));
}
