#include "PhotosTestFixture.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shutdown.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/LibraryScanner.h"
#include "platform/photos/LocalIdentifier.h"
#include "tests/support/platform/LogLines.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform::photos;
using namespace photos_test;

namespace {

std::vector<std::string> names(const FetchResult<Asset>& r) {
    std::vector<std::string> out;
    for (const auto& a : r)
        out.push_back(a->originalFilename());
    return out;
}

class LibraryTest : public PhotosTest {};

} // namespace

TEST_F(LibraryTest, DefaultLibraryIsSeededOnceFromTheSamplePhotos) {
    library().setRootPath({});
    const fs::path root = library().rootPath();
    EXPECT_EQ(root, dir / "sandbox" / "PhotoLibrary");
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg"})
        EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_FALSE(fs::exists(root / "README.md"));
    EXPECT_FALSE(fs::exists(root / "Cloud")) << "the cloud's own files stay in the app";
    EXPECT_EQ(library().fetchAssets().count(), 5u);
    // The fifth lives in the cloud; the library fetches it from the app's copy, with progress.
    FetchOptions onlyLighthouse;
    onlyLighthouse.predicate = [](const Asset& a) { return a.originalFilename() == "lighthouse.jpg"; };
    auto lighthouse = library().fetchAssets(onlyLighthouse);
    ASSERT_EQ(lighthouse.count(), 1u);
    EXPECT_TRUE(lighthouse[0]->isCloudOnly());
    std::vector<double> fractions;
    auto fetched = CloudAssetFetcher::makeLocal(lighthouse[0], true, [&](double f) {
        fractions.push_back(f);
        return true;
    });
    ASSERT_FALSE(fetched.error) << fetched.error->message;
    EXPECT_TRUE(fs::exists(root / "lighthouse.jpg"));
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_EQ(library().fetchAssets(onlyLighthouse)[0]->pixelWidth(), 800);
    FetchOptions onlyRocket;
    onlyRocket.predicate = [](const Asset& a) { return a.originalFilename() == "rocket.jpg"; };
    auto rocket = library().fetchAssets(onlyRocket);
    ASSERT_EQ(rocket.count(), 1u);
    EXPECT_EQ(rocket[0]->pixelWidth(), 640);
    EXPECT_EQ(rocket[0]->pixelHeight(), 427);

    // A user who deleted a photo does not get it back on the next start.
    fs::remove(root / "coffee.png");
    library().setRootPath(lib);
    library().setRootPath({});
    EXPECT_FALSE(fs::exists(library().rootPath() / "coffee.png"));
    EXPECT_EQ(library().fetchAssets().count(), 4u);
    library().setRootPath(lib);
}

// The app makes no link in its folder: one standing for the sandbox's own library was
// planted, and listing or opening photos through it would read a folder outside. It is set
// aside as damage ("PhotoLibrary.damaged-<time>") and the library is seeded afresh; the
// folder it pointed at stays as it was.
TEST_F(LibraryTest, ALinkStandingForTheDefaultLibraryIsSetAsideAndNotReadThrough) {
    const fs::path outside = dir / "outside";
    writeFile(outside / "private.png", pngOf(halves(4, 4)));
    fs::create_directories(dir / "sandbox");
    fs::create_directory_symlink(outside, dir / "sandbox" / "PhotoLibrary");
    library().setRootPath({});

    const fs::path root = library().rootPath();
    EXPECT_FALSE(fs::is_symlink(root));
    const auto listed = names(library().fetchAssets());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "private.png"), 0) << "read through the link";
    EXPECT_TRUE(fs::exists(root / "astronaut.png")) << "seeded afresh";
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir / "sandbox"))
        aside += e.path().filename().string().rfind("PhotoLibrary.damaged-", 0) == 0 &&
                 fs::is_symlink(e.symlink_status());
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    library().setRootPath(lib);
}

// The sandbox's own library must never read outside its folder, so links planted inside it
// (to a folder, to a file) are skipped: nothing behind them is listed or can be fetched to open.
// A library the user chose is read through the same links.
TEST_F(LibraryTest, LinksAreFollowedInAChosenLibraryOnlyNeverInTheSandboxOne) {
    const fs::path outside = dir / "outside";
    writeFile(outside / "folder" / "private.png", pngOf(halves(4, 4)));
    writeFile(outside / "secret.png", pngOf(halves(4, 4)));
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a chosen library" : "the sandbox's library");
        library().setRootPath(chosen ? lib : fs::path());
        const fs::path root = library().rootPath();
        fs::create_directory_symlink(outside / "folder", root / "Outside");
        fs::create_symlink(outside / "secret.png", root / "secret.png");

        const auto listed = names(library().fetchAssets());
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "private.png"), chosen ? 1 : 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "secret.png"), chosen ? 1 : 0);
        EXPECT_EQ(library()
                      .fetchAssetsWithLocalIdentifiers({LocalIdentifier::forAsset("Outside/private.png"),
                                                        LocalIdentifier::forAsset("secret.png")})
                      .count(),
                  chosen ? 2u : 0u);
        EXPECT_EQ(library()
                      .fetchAssetCollectionsWithLocalIdentifiers({LocalIdentifier::forAlbum("Outside")})
                      .count(),
                  chosen ? 1u : 0u);
    }
}

// The launch screens ask where the library is (to sweep leftovers, to say whether saving can
// work) while the user's library is read in the background: the answer must not wait for a
// scan of a large folder. A fetch made meanwhile waits for that scan instead of reading the
// folder a second time.
TEST_F(LibraryTest, TheRootIsKnownWhileTheBackgroundScanRunsAndAFetchWaitsForThatScan) {
    writeFile(lib / "a.png", pngOf(halves(4, 4)));
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, release = false;
    int scans = 0;
    library().setScanHookForTesting([&] {
        std::unique_lock lock(mutex);
        ++scans;
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    library().scanInBackground();
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    auto roots = std::async(std::launch::async,
                            [] { return std::pair(library().plannedRootPath(), library().rootPath()); });
    // Only a guard so a regression fails rather than hangs; an answer comes at once.
    const bool answered = roots.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    auto fetched = std::async(std::launch::async, [] { return library().fetchAssets().count(); });
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(answered) << "the root waited for the scan";
    EXPECT_EQ(roots.get(), std::pair(lib, lib));
    EXPECT_EQ(fetched.get(), 1u);
    settle();
    EXPECT_EQ(scans, 1);
    library().setScanHookForTesting(nullptr);
}

// As the app ends, a scan under way (a large library read while the picker is open) stops at
// its next step rather than reading on while the process goes, and what it read is not kept.
TEST_F(LibraryTest, AScanUnderWayAsTheAppEndsStopsAndIsNotKept) {
    for (const char* name : {"a.png", "b.png", "Trips/c.png"})
        writeFile(lib / name, pngOf(halves(4, 4)));
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, release = false;
    int scans = 0;
    library().setScanHookForTesting([&] {
        std::unique_lock lock(mutex);
        ++scans;
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    library().scanInBackground();
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
        platform::foundation::Shutdown::request();
        release = true;
    }
    changed.notify_all();
    platform::foundation::dispatch::waitForBackgroundWork();
    EXPECT_TRUE(LibraryScanner().scan(lib)->assets().empty()) << "a scan went on reading as the app ended";
    platform::foundation::Shutdown::resetForTesting();
    EXPECT_EQ(library().fetchAssets().count(), 3u);
    EXPECT_EQ(scans, 2) << "the scan cut short was kept as the library";
    library().setScanHookForTesting(nullptr);
}

TEST_F(LibraryTest, IdentifiersAreStableAndDerivedFromTheRelativePath) {
    writeFile(lib / "a.png", pngOf(halves(8, 8)));
    writeFile(lib / "Trips" / "b.png", pngOf(halves(8, 8)));
    auto first = library().fetchAssets();
    ASSERT_EQ(first.count(), 2u);
    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/L0/001$");
    for (const auto& a : first)
        EXPECT_TRUE(std::regex_match(a->localIdentifier(), shape)) << a->localIdentifier();
    EXPECT_NE(first[0]->localIdentifier(), first[1]->localIdentifier());

    // Another root with the same tree (another machine, another run) gives the same identifiers.
    const fs::path copy = dir / "copy";
    fs::copy(lib, copy, fs::copy_options::recursive);
    library().setRootPath(copy);
    auto second = library().fetchAssets();
    ASSERT_EQ(second.count(), 2u);
    for (const auto& a : first)
        EXPECT_TRUE(second.containsIdentifier(a->localIdentifier()));
    EXPECT_TRUE(second.containsIdentifier(LocalIdentifier::forAsset("Trips/b.png")));
}

TEST_F(LibraryTest, AlbumsComeFromSubfoldersAndSmartAlbumsBySubtype) {
    writeFile(lib / "root.png", pngOf(halves(8, 8)));
    writeFile(lib / "Trips" / "t1.png", pngOf(halves(8, 8)));
    writeFile(lib / "Trips" / "t2.jpg", jpegWithExif(halves(16, 8), 1));
    writeText(lib / "Trips" / "notes.txt", "not a photo");
    writeFile(lib / "Empty" / ".keep", Data{});
    writeFile(lib / ".Hidden" / "secret.png", pngOf(halves(8, 8)));
    fs::copy_file(MEDIA_FIXTURES_DIR "/clip.mp4", lib / "clip.mp4");
    writeText(lib / ".favorites.json", R"(["Trips/t1.png"])");

    auto albums = library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any);
    ASSERT_EQ(albums.count(), 2u);
    EXPECT_EQ(albums[0]->localizedTitle(), "Empty");
    EXPECT_EQ(albums[1]->localizedTitle(), "Trips");
    EXPECT_EQ(albums[1]->estimatedAssetCount(), 2);
    EXPECT_EQ(names(library().fetchAssetsInAssetCollection(albums[1])).size(), 2u);
    EXPECT_EQ(library().fetchAssetsInAssetCollection(albums[0]).count(), 0u);

    auto smart = [&](AssetCollectionSubtype s) {
        auto r = library().fetchAssetCollections(AssetCollectionType::SmartAlbum, s);
        EXPECT_EQ(r.count(), 1u);
        return r.firstObject();
    };
    auto all = smart(AssetCollectionSubtype::SmartAlbumUserLibrary);
    EXPECT_EQ(library().fetchAssetsInAssetCollection(all).count(), 4u); // hidden one left out
    auto videos = library().fetchAssetsInAssetCollection(smart(AssetCollectionSubtype::SmartAlbumVideos));
    ASSERT_EQ(videos.count(), 1u);
    EXPECT_EQ(videos[0]->mediaType(), MediaType::Video);
    EXPECT_NEAR(videos[0]->duration(), 1.0, 0.15);
    EXPECT_EQ(videos[0]->pixelWidth(), 64);
    auto favourites =
        library().fetchAssetsInAssetCollection(smart(AssetCollectionSubtype::SmartAlbumFavorites));
    ASSERT_EQ(favourites.count(), 1u);
    EXPECT_TRUE(favourites[0]->isFavorite());
    // Smart albums are found by subtype whatever their (localisable) title says.
    EXPECT_EQ(
        library()
            .fetchAssetCollections(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::AlbumRegular)
            .count(),
        4u);

    FetchOptions withHidden;
    withHidden.includeHiddenAssets = true;
    EXPECT_EQ(library().fetchAssets(withHidden).count(), 5u);
    EXPECT_EQ(library().fetchAssets().count(), 4u);
}

TEST_F(LibraryTest, SortsByCreationDateFiltersByMediaTypeAndLimits) {
    // EXIF capture date wins over the file time; without EXIF the file time is the date.
    writeFile(lib / "exif.jpg", jpegWithExif(halves(16, 8), 1, "2001:02:03 04:05:06"));
    writeFile(lib / "old.png", pngOf(halves(8, 8)));
    writeFile(lib / "new.png", pngOf(halves(8, 8)));
    fs::copy_file(MEDIA_FIXTURES_DIR "/clip.mp4", lib / "clip.mp4");
    setFileTime(lib / "exif.jpg", 1.7e9);
    setFileTime(lib / "old.png", 1.0e9);
    setFileTime(lib / "new.png", 1.6e9);
    setFileTime(lib / "clip.mp4", 1.5e9);

    auto asc = library().fetchAssets(FetchOptions::byCreationDate(true));
    EXPECT_EQ(names(asc), (std::vector<std::string>{"exif.jpg", "old.png", "clip.mp4", "new.png"}));
    EXPECT_DOUBLE_EQ(asc[0]->creationDate().secondsSince1970, 981173106.0);
    EXPECT_DOUBLE_EQ(asc[0]->modificationDate().secondsSince1970, 1.7e9);

    auto desc = library().fetchAssets(FetchOptions::byCreationDate(false));
    EXPECT_EQ(names(desc), (std::vector<std::string>{"new.png", "clip.mp4", "old.png", "exif.jpg"}));

    auto photosOnly =
        library().fetchAssetsWithMediaType(MediaType::Image, FetchOptions::byCreationDate(false));
    EXPECT_EQ(names(photosOnly), (std::vector<std::string>{"new.png", "old.png", "exif.jpg"}));
    EXPECT_EQ(asc.countOfAssetsWithMediaType(MediaType::Video), 1u);

    FetchOptions limited = FetchOptions::byCreationDate(false);
    limited.fetchLimit = 2;
    EXPECT_EQ(names(library().fetchAssets(limited)), (std::vector<std::string>{"new.png", "clip.mp4"}));

    // Predicates take the place of predicate strings ("mediaType = 2 AND duration >= 1.0").
    FetchOptions longVideos;
    longVideos.predicate = [](const Asset& a) {
        return a.mediaType() == MediaType::Video && a.duration() >= 5.0;
    };
    EXPECT_EQ(library().fetchAssets(longVideos).count(), 0u);

    auto byId = library().fetchAssetsWithLocalIdentifiers(
        {LocalIdentifier::forAsset("new.png"), "missing/L0/001", LocalIdentifier::forAsset("old.png")});
    EXPECT_EQ(names(byId), (std::vector<std::string>{"old.png", "new.png"}));
}

TEST_F(LibraryTest, BrokenAndForeignFilesDoNotBreakTheLibrary) {
    writeFile(lib / "good.png", pngOf(halves(8, 8)));
    writeText(lib / "fake.jpg", "this is text pretending to be a photo");
    Data truncated = jpegWithExif(halves(32, 32), 1);
    truncated.resize(truncated.size() / 2); // header intact, pixels cut off
    writeFile(lib / "truncated.jpg", truncated);
    writeText(lib / "broken.png.cloud.json", "{ not json");
    writeText(lib / ".favorites.json", "[[[");
    fs::create_symlink(dir / "gone", lib / "Gone");
    fs::create_symlink(dir / "gone.png", lib / "gone.png");

    auto all = library().fetchAssets();
    auto n = names(all);
    std::sort(n.begin(), n.end());
    // Text named as a photo is listed as one that cannot be opened (no size), not dropped.
    EXPECT_EQ(n, (std::vector<std::string>{"fake.jpg", "good.png", "truncated.jpg"}));
    for (const auto& asset : all)
        if (asset->filePath().filename() == "fake.jpg") {
            EXPECT_EQ(asset->mediaType(), MediaType::Image);
            EXPECT_EQ(asset->pixelWidth(), 0);
        }
    EXPECT_EQ(
        library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any).count(), 0u);
}

// A library as users file it: by event and by date at any depth, with links to folders and to
// files kept elsewhere. Every photo is listed once, by its own path when it has one in the
// library; links back up and loops end; each folder that holds photos is an album named by
// its path in the library.
TEST_F(LibraryTest, PhotosAtAnyDepthAndBehindLinksAreListedOnceWithTheirFoldersAsAlbums) {
    const Data png = pngOf(halves(8, 8));
    writeFile(lib / "top.png", png);
    writeFile(lib / "Holidays" / "2019" / "x.jpg", jpegWithExif(halves(16, 8), 1));
    writeFile(lib / "2024" / "05" / "17" / "d.png", png);
    const fs::path elsewhere = dir / "elsewhere";
    writeFile(elsewhere / "family" / "f.png", png);
    writeFile(elsewhere / "family" / "sub" / "g.png", png);
    writeFile(elsewhere / "single.png", png);
    fs::create_symlink(elsewhere / "family", lib / "Family");                   // a folder elsewhere
    fs::create_symlink(elsewhere / "single.png", lib / "link.png");             // a file elsewhere
    fs::create_symlink(lib / "Holidays" / "2019" / "x.jpg", lib / "again.jpg"); // a photo listed already
    fs::create_symlink(lib / "Holidays", lib / "Shortcut");                     // a folder listed already
    fs::create_symlink(lib / "Holidays", lib / "All holidays");                 // the same, named before it
    fs::create_symlink("../..", lib / "Holidays" / "2019" / "up");              // back up to the root
    fs::create_symlink(elsewhere / "family", elsewhere / "family" / "sub" / "loop");
    fs::create_symlink(dir / "missing.png", lib / "dangling.png");

    std::vector<std::string> paths;
    for (const auto& a : library().fetchAssets())
        paths.push_back(a->relativePath());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"2024/05/17/d.png", "Family/f.png", "Family/sub/g.png",
                                               "Holidays/2019/x.jpg", "link.png", "top.png"}));

    std::map<std::string, std::vector<std::string>> albums;
    for (const auto& album :
         library().fetchAssetCollections(AssetCollectionType::Album, AssetCollectionSubtype::Any))
        for (auto& member = albums[album->localizedTitle()];
             const auto& a : library().fetchAssetsInAssetCollection(album))
            member.push_back(a->originalFilename());
    EXPECT_EQ(albums, (std::map<std::string, std::vector<std::string>>{{"2024", {}},
                                                                       {"2024/05/17", {"d.png"}},
                                                                       {"Family", {"f.png"}},
                                                                       {"Family/sub", {"g.png"}},
                                                                       {"Holidays", {}},
                                                                       {"Holidays/2019", {"x.jpg"}}}));

    // A photo behind a link opens, and saving into a nested album puts the picture there.
    auto linked = library().fetchAssetsWithLocalIdentifiers({LocalIdentifier::forAsset("Family/sub/g.png")});
    ASSERT_EQ(linked.count(), 1u);
    EXPECT_EQ(linked[0]->pixelWidth(), 8);
    auto nested =
        library().fetchAssetCollectionsWithLocalIdentifiers({LocalIdentifier::forAlbum("Holidays/2019")});
    ASSERT_EQ(nested.count(), 1u);
    PhotosError error;
    ASSERT_TRUE(library().performChangesAndWait(
        [&] {
            auto request = AssetChangeRequest::creationRequestForAssetFromImage(halves(8, 8));
            AssetCollectionChangeRequest::changeRequestForAssetCollection(nested[0])->addAssets(
                std::vector<std::shared_ptr<const ObjectPlaceholder>>{request->placeholderForCreatedAsset()});
        },
        &error))
        << error.message;
    EXPECT_EQ(library().fetchAssetsInAssetCollection(nested[0]).count(), 2u);
}

// A folder the scan cannot read is skipped with a log line, said once (not again at the next
// scan of the same tree), and goes with the snapshot so that the picker can say photos are
// missing. This user may read every folder (as root), so the scan runs as another user then.
TEST_F(LibraryTest, AFolderTheScanCannotReadIsLoggedOnceAndGoesWithTheSnapshot) {
    const Data png = pngOf(halves(8, 8));
    writeFile(lib / "a.png", png);
    writeFile(lib / "Locked" / "b.png", png);
    using fs::perms;
    for (const auto& open : {dir, lib})
        fs::permissions(open, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                  perms::others_exec);
    fs::permissions(lib / "Locked", perms::owner_all);
    // Empty when all is well, else what was not.
    const auto scanTwice = [this]() -> std::string {
        platform_test::LogLines log;
        LibraryScanner scanner;
        const auto first = scanner.scan(lib), second = scanner.scan(lib);
        const std::vector<std::string> locked{"Locked"};
        if (first->scanGaps().unreadableFolders != locked || second->scanGaps().unreadableFolders != locked)
            return "the unreadable folder is not in the snapshot";
        if (first->assets().size() != 1) return "the readable photo is not listed";
        const auto lines = log.matching("cannot be read");
        if (lines.size() != 1 || lines[0].find("Locked") == std::string::npos)
            return std::to_string(lines.size()) + " log lines name the folder";
        return "";
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(scanTwice(), "");
    } else {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const std::string outcome =
                ::setgid(65534) == 0 && ::setuid(65534) == 0 ? scanTwice() : "cannot become another user";
            (void)!::write(pipeFds[1], outcome.data(), outcome.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string outcome;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            outcome.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(outcome, "");
    }
}

// Past its bound the walk stops: the nearer folders are listed, the rest is not, and the
// scan says it was cut.
TEST_F(LibraryTest, AScanStopsAtItsBoundWithTheNearerFoldersListed) {
    const Data png = pngOf(halves(8, 8));
    writeFile(lib / "a.png", png);
    writeFile(lib / "Near" / "b.png", png);
    writeFile(lib / "Near" / "Deep" / "Deeper" / "c.png", png);
    // Entries read: a.png, Near (2); b.png, Deep (4); Deeper (5); c.png would be the sixth.
    LibraryScanner scanner(5);
    auto index = scanner.scan(lib);
    std::vector<std::string> paths;
    for (const auto& a : index->assets())
        paths.push_back(a->relativePath());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Near/b.png", "a.png"}));
    EXPECT_TRUE(scanner.lastScanWasCut());
    LibraryScanner roomy(6);
    EXPECT_EQ(roomy.scan(lib)->assets().size(), 3u);
    EXPECT_FALSE(roomy.lastScanWasCut());

    // A folder cut part way keeps the files first by name, whatever order the file system
    // hands them out in, so every scan of the tree is cut the same way.
    const fs::path flat = dir / "flat";
    for (int i = 19; i >= 0; --i)
        writeFile(flat / ("p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png"), png);
    LibraryScanner cut(3);
    std::vector<std::string> first;
    const auto cutIndex = cut.scan(flat);
    for (const auto& a : cutIndex->assets())
        first.push_back(a->relativePath());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"p00.png", "p01.png", "p02.png"}));
    EXPECT_TRUE(cut.lastScanWasCut());
}
