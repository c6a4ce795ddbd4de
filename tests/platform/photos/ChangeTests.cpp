/*
 * Exercises changes to a photo library kept as a folder on disk, both those the app makes through
 * change requests and those made behind its back by writing files. Requests are created inside a
 * block given to performChanges or performChangesAndWait, and the outcome is checked through
 * fetches as well as through the directory itself. Observers get a Change, which they can apply to
 * an earlier fetch result to learn what was inserted and what the result looks like now.
 * Notifications arrive by way of the main queue, so settle() must run before an observer's record
 * is examined.
 */
#include "PhotosTestFixture.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/Change.h"
#include "platform/photos/LocalIdentifier.h"

#include <atomic>

using namespace platform::photos;
using namespace photos_test;
using platform::foundation::RunLoop;
using platform::graphics::ImageCodec;

namespace {

// Keeps what an observer is told so that a test can examine it after settle(). The changes pile up
// in order, while onMain and details describe the latest notification only.
class Recorder : public PhotoLibraryChangeObserver {
public:
    void photoLibraryDidChange(const Change& change) override {
        onMain = RunLoop::main().isMainThread();
        // The change arrives by reference, so a copy is stored for use after the callback has
        // returned.
        changes.push_back(change);
        if (watched) details = change.changeDetailsForFetchResult(*watched);
    }
    std::vector<Change> changes;
    bool onMain = false;
    // Set this before registering. It is not moved forward after a notification, so later changes
    // are still compared with the first fetch.
    std::optional<FetchResult<Asset>> watched;
    std::optional<FetchResultChangeDetails<Asset>> details;
};

// What the app's album saver does: find the album by title or create it, add the image.
void saveToAlbum(const std::string& title, const ImagePtr& image, std::atomic<int>& done,
                 std::optional<PhotosError>& error, std::shared_ptr<const ObjectPlaceholder>& placeholder,
                 std::atomic<bool>& offMain) {
    FetchOptions byTitle;
    // The title is captured by value because the predicate is stored in the options and called
    // later by the fetch.
    byTitle.collectionPredicate = [title](const AssetCollection& c) { return c.localizedTitle() == title; };
    auto existing = PhotoLibrary::shared().fetchAssetCollections(AssetCollectionType::Album,
                                                                 AssetCollectionSubtype::Any, byTitle);
    // The block and the completion handler run later, not in this call. The lookup result, title
    // and image are captured by value, but the outputs by reference, which is sound only because
    // settle() below waits for both before returning.
    PhotoLibrary::shared().performChanges(
        [&, existing, title, image] {
            auto created = AssetChangeRequest::creationRequestForAssetFromImage(image);
            placeholder = created->placeholderForCreatedAsset();
            auto album =
                existing.count()
                    ? AssetCollectionChangeRequest::changeRequestForAssetCollection(existing[0])
                    : AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title);
            // The vector type is spelled out to pick the overload for placeholders; addAssets also
            // takes a vector of existing assets. The placeholder lets an image join the album in
            // the same block that creates it, before there is an asset to fetch.
            album->addAssets(std::vector<std::shared_ptr<const ObjectPlaceholder>>{placeholder});
        },
        [&](bool success, std::optional<PhotosError> e) {
            offMain = !RunLoop::main().isMainThread();
            error = e;
            // 0 means no answer yet, 1 success and 2 failure, so a test can tell a failed save
            // from a handler that never ran.
            done = success ? 1 : 2;
        });
    platform::foundation::dispatch::settle();
}

class ChangeTest : public PhotosTest {};

} // namespace

TEST_F(ChangeTest, SavingIntoTintoraCreatesTheAlbumOnceAndTheFileDecodes) {
    std::atomic<int> done{0};
    std::atomic<bool> offMain{false};
    std::optional<PhotosError> error;
    std::shared_ptr<const ObjectPlaceholder> placeholder;
    saveToAlbum("Tintora", halves(30, 20), done, error, placeholder, offMain);
    ASSERT_EQ(done, 1) << (error ? error->message : "");
    EXPECT_TRUE(offMain);
    ASSERT_TRUE(fs::is_directory(lib / "Tintora"));

    auto albums = library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any);
    ASSERT_EQ(albums.count(), 1u);
    EXPECT_EQ(albums[0]->localizedTitle(), "Tintora");
    auto inAlbum = library().fetchAssetsInAssetCollection(albums[0]);
    ASSERT_EQ(inAlbum.count(), 1u);
    // The identifier handed out by the placeholder inside the block must be the one the stored
    // asset ends up with, or callers could not find what they saved.
    EXPECT_EQ(inAlbum[0]->localIdentifier(), placeholder->localIdentifier());
    auto decoded = ImageCodec::decodeFile(inAlbum[0]->filePath().string());
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image->pixelWidth(), 30);
    EXPECT_EQ(decoded.image->pixelHeight(), 20);

    // The second save finds the album and adds a second, differently named file.
    saveToAlbum("Tintora", halves(10, 10), done, error, placeholder, offMain);
    ASSERT_EQ(done, 1);
    EXPECT_EQ(
        library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any).count(), 1u);
    // The album object was fetched before the second save, yet it still serves to look up the
    // current members.
    EXPECT_EQ(library().fetchAssetsInAssetCollection(albums[0]).count(), 2u);
    int files = 0;
    // Adds 1 for each name that does not begin with a dot and 0 for the others, so hidden entries
    // in the album folder do not count.
    for (const auto& e : fs::directory_iterator(lib / "Tintora"))
        files += e.path().filename().string()[0] != '.';
    EXPECT_EQ(files, 2);
}

TEST_F(ChangeTest, UnusableInputIsRefusedWithoutWritingAnything) {
    // Each block makes one bad request and ignores what it returns, so the refusal has to show in
    // the result of performChangesAndWait.
    struct Case {
        const char* what;
        std::function<void()> block;
    } cases[] = {
        {"title escaping the folder",
         [] { AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("../Escape"); }},
        {"hidden title",
         [] {
             // Deleted photos are moved into a folder of this name inside the library, so an album
             // must not be able to claim it.
             AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(".RecentlyDeleted");
         }},
        {"empty title", [] { AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(""); }},
        {"bytes that are no photo",
         [] {
             AssetChangeRequest::creationRequestForAssetFromImageData(Data{'h', 'i'});
         }},
        {"no image", [] { AssetChangeRequest::creationRequestForAssetFromImage(nullptr); }},
    };
    for (const auto& c : cases) {
        PhotosError error;
        EXPECT_FALSE(library().performChangesAndWait(c.block, &error)) << c.what;
        EXPECT_EQ(error.code, PhotosErrorCode::InvalidInput) << c.what;
    }
    // The library began empty, so even a leftover hidden file or an empty album folder would show
    // up here.
    EXPECT_TRUE(fs::is_empty(lib));
    EXPECT_FALSE(fs::exists(dir / "Escape"));
    // Outside a change block requests do nothing.
    EXPECT_FALSE(AssetChangeRequest::creationRequestForAssetFromImage(halves(4, 4)));
}

TEST_F(ChangeTest, ObserversHearOfInsertedChangedAndDeletedAssetsOnTheMainQueue) {
    writeFile(lib / "a.png", pngOf(halves(8, 8)));
    writeFile(lib / "Trips" / "b.png", pngOf(halves(8, 8)));
    auto recorder = std::make_shared<Recorder>();
    // Both files are on disk and have been fetched before the observer registers, so they are not
    // reported later as insertions.
    auto trips = library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any)[0];
    recorder->watched = library().fetchAssetsInAssetCollection(trips);
    library().registerChangeObserver(recorder);

    writeFile(lib / "Trips" / "new.png", pngOf(halves(8, 8)));
    library().checkForChanges();
    settle();
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_TRUE(recorder->onMain);
    EXPECT_EQ(recorder->changes[0].insertedAssetIdentifiers(),
              std::vector<std::string>{LocalIdentifier::forAsset("Trips/new.png")});
    // A new file counts twice: as an inserted asset and as a change to the album that holds it.
    EXPECT_TRUE(recorder->changes[0].changedCollectionIdentifiers().count(trips->localIdentifier()));
    ASSERT_TRUE(recorder->details);
    // The watched result held b.png alone; with new.png applied it holds 2 objects, of which 1 is
    // inserted.
    EXPECT_EQ(recorder->details->fetchResultAfterChanges.count(), 2u);
    EXPECT_EQ(recorder->details->insertedObjects().size(), 1u);

    // Nothing changed: nobody is told.
    library().checkForChanges();
    settle();
    EXPECT_EQ(recorder->changes.size(), 1u);

    // The poll on the run loop's clock finds changes by itself.
    writeFile(lib / "a.png", pngOf(halves(16, 8)));
    // Moves the run loop's clock on by one poll interval, which sets off the check without a call
    // to checkForChanges. The file was rewritten as 16×8 instead of 8×8 under the same name, so it
    // is reported as changed and not as inserted.
    RunLoop::main().advance(PhotoLibrary::kPollInterval);
    settle();
    ASSERT_EQ(recorder->changes.size(), 2u);
    EXPECT_EQ(recorder->changes[1].changedAssetIdentifiers(),
              std::vector<std::string>{LocalIdentifier::forAsset("a.png")});

    // Deleting moves the file aside; it leaves every fetch.
    auto a = library().assetWithLocalIdentifier(LocalIdentifier::forAsset("a.png"));
    ASSERT_TRUE(library().performChangesAndWait([&] { AssetChangeRequest::deleteAssets({a}); }));
    // performChangesAndWait waits for the change itself; the observer's notification still has to
    // be run on the main queue.
    settle();
    ASSERT_EQ(recorder->changes.size(), 3u);
    EXPECT_EQ(recorder->changes[2].removedAssetIdentifiers(), std::vector<std::string>{a->localIdentifier()});
    EXPECT_FALSE(fs::exists(lib / "a.png"));
    // A default-built directory_iterator is the end marker, so the distance is the number of
    // entries: just the deleted a.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(lib / ".RecentlyDeleted"), fs::directory_iterator()), 1);
    FetchOptions withHidden;
    withHidden.includeHiddenAssets = true;
    // The deleted photo must not come back as a hidden asset, even though its file still exists
    // inside the library folder.
    EXPECT_FALSE(library().fetchAssets(withHidden).containsIdentifier(a->localIdentifier()));

    library().unregisterChangeObserver(recorder);
}

// Covers album membership and the favourite mark, set together in one block. Asking to change a
// smart album yields a null request but does not fail the surrounding block, unlike the invalid
// input tested above, which makes the whole call fail.
TEST_F(ChangeTest, ExistingAssetsJoinOtherAlbumsAndFavouritesPersist) {
    writeFile(lib / "a.png", pngOf(halves(8, 8)));
    writeFile(lib / "Trips" / "b.png", pngOf(halves(8, 8)));
    auto a = library().assetWithLocalIdentifier(LocalIdentifier::forAsset("a.png"));
    auto trips = library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any)[0];
    ASSERT_TRUE(library().performChangesAndWait([&] {
        AssetCollectionChangeRequest::changeRequestForAssetCollection(trips)->addAssets(
            std::vector<AssetPtr>{a});
        AssetChangeRequest::changeRequestForAsset(a)->setFavorite(true);
    }));
    auto members = library().fetchAssetsInAssetCollection(trips);
    // The album counts b.png, which lies in its folder, and a.png, which stays in the library
    // root. Membership therefore cannot be read from the folder contents alone.
    EXPECT_EQ(members.count(), 2u);
    EXPECT_TRUE(members.containsIdentifier(a->localIdentifier()));
    EXPECT_TRUE(fs::exists(lib / "a.png")); // not moved or copied
    auto favourites = library().fetchAssetCollections(AssetCollectionType::SmartAlbum,
                                                      AssetCollectionSubtype::SmartAlbumFavorites);
    EXPECT_EQ(library().fetchAssetsInAssetCollection(favourites[0]).count(), 1u);
    // Smart albums cannot be changed.
    EXPECT_TRUE(library().performChangesAndWait(
        [&] { EXPECT_FALSE(AssetCollectionChangeRequest::changeRequestForAssetCollection(favourites[0])); }));
}

TEST_F(ChangeTest, AlbumListChangeDetailsShowANewAlbum) {
    writeFile(lib / "Trips" / "b.png", pngOf(halves(8, 8)));
    auto albums = library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any);
    writeFile(lib / "Party" / "c.png", pngOf(halves(8, 8)));
    // Recorder watches a result of assets; this one watches a result of albums, so it needs its
    // own types for the result and its details.
    struct Observer : PhotoLibraryChangeObserver {
        FetchResult<AssetCollection> watched;
        std::optional<FetchResultChangeDetails<AssetCollection>> details;
        void photoLibraryDidChange(const Change& change) override {
            details = change.changeDetailsForFetchResult(watched);
        }
    };
    auto observer = std::make_shared<Observer>();
    observer->watched = albums;
    library().registerChangeObserver(observer);
    library().checkForChanges();
    settle();
    ASSERT_TRUE(observer->details);
    // The index is a position in the new list. The old list was just Trips; the new one is Party,
    // Trips, which puts the insertion at 0.
    EXPECT_EQ(observer->details->insertedIndexes, std::vector<std::size_t>{0}); // "Party" sorts first
    EXPECT_EQ(observer->details->fetchResultAfterChanges.count(), 2u);
    library().unregisterChangeObserver(observer);
}
