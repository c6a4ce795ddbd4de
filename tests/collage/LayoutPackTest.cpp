/*
 * Installs layout packs from folders of property lists and checks which shapes reach the template
 * store, which records are saved and whether the delegate is told. A test writes lists under the
 * documents folder and posts a ContentPackInstalled notice; accepted lists add shapes and one
 * saved record each, and restart then shows what is rebuilt from those records. Shape counts are
 * compared with a baseline taken before any pack is posted.
 */
#include "CollageFixture.h"

#include "tests/support/platform/LogLines.h"
#include "tests/support/platform/PropertyListFixtures.h"

#include <fstream>
#include <thread>

namespace collagetest {
namespace {

// Builds a list with a single shape of the given number of cells, each holding one 10 × 10 arc
// entry placed 10 below the last: three cells get y = 0, 10 and 20. The shape is called shape-1 in
// every list, so only the folder and file in its identity keep lists apart.
Value packShapes(int cells, double x = 10) {
    Array list;
    for (int c = 0; c < cells; ++c)
        list.push_back(Dictionary{
            {"cellinfo",
             Array{Dictionary{
                 {"arcinfo", Array{Dictionary{{"x", x}, {"y", c * 10}, {"width", 10}, {"height", 10}}}}}}}});
    return Dictionary{{"collage-shape-templates", Dictionary{{"shape-1", list}}}};
}

// One shape with one cell drawn from the given points. The tests use it for lists that must be
// refused: a NaN coordinate, a single point, or no points.
Value withPoints(Array points) {
    return Dictionary{
        {"collage-shape-templates",
         Dictionary{{"shape-1", Array{Dictionary{{"cellinfo", Array{Dictionary{{"lineinfo", points}}}}}}}}}};
}

// Adds one entry per call, so a comparison with {true} checks both that there was exactly one
// notice and that it came on the main thread.
struct RecordingLayoutDelegate : LayoutManagerDelegate {
    std::vector<bool> onMain;
    void updateAfterLayoutDownload() override { onMain.push_back(RunLoop::main().isMainThread()); }
};

class LayoutPackTest : public CollageTest {
protected:
    void SetUp() override {
        CollageTest::SetUp();
        (void)COLDataController::shared();
        // Taken before the test posts anything, so the expected totals do not depend on how many
        // shapes the store starts with.
        baseline = store()->getShapeCount();
        delegate = std::make_shared<RecordingLayoutDelegate>();
        LayoutManager::shared().setDelegate(delegate);
    }
    static std::shared_ptr<CollageShapeTemplate> store() {
        return COLDataController::shared()->getCollageShapeTemplates();
    }
    static fs::path packDir(const std::string& name) {
        return fs::path(platform::foundation::Sandbox::documents()) / "Creativelayout" / name;
    }
    static void writeList(
        const std::string& pack, const std::string& file, const Value& root,
        platform::foundation::PropertyList::Format format = platform::foundation::PropertyList::Format::XML) {
        fs::create_directories(packDir(pack));
        // A failed ASSERT leaves only this helper: the test is marked as failed but its body
        // carries on.
        ASSERT_TRUE(platform::foundation::PropertyList::writeFile(packDir(pack) / file, root, format));
    }
    static void post(ContentPackInstalled pack, std::optional<std::string> title = std::nullopt) {
        pack.title = std::move(title);
        ContentPackInstalled::post(pack);
    }
    // The identity is the list's path below the documents folder followed by the shape's name; a
    // negative index means that the store has no such shape.
    static bool hasShape(const std::string& identity) {
        return store()->getIndexForShapeIdentity(identity) >= 0;
    }
    // Counts one record per merged list, not per pack: hearts with two lists gives 2.
    static std::size_t records() { return UserPreference::defaultPreference()->downloadedLayouts().size(); }
    int baseline = 0;
    std::shared_ptr<RecordingLayoutDelegate> delegate;
};

TEST_F(LayoutPackTest, EveryListOfAPackMergesAtOnceAndAgainAfterARestart) {
    writeList("hearts", "a.plist", packShapes(2));
    writeList("hearts", "b.plist", packShapes(3), platform::foundation::PropertyList::Format::Binary);
    std::ofstream(packDir("hearts") / "preview.png") << "not a list";
    // Both list formats merge, the PNG is passed over, and the delegate hears once for the whole
    // pack rather than once per list.
    post(ContentPackInstalled::layoutPack("hearts"), "Hearts");
    EXPECT_TRUE(hasShape("Creativelayout/hearts/a.plist/shape-1"));
    EXPECT_TRUE(hasShape("Creativelayout/hearts/b.plist/shape-1"));
    EXPECT_EQ(store()->getShapeCount(), baseline + 2);
    EXPECT_EQ(records(), 2u);
    EXPECT_EQ(delegate->onMain, (std::vector<bool>{true}));
    // The same pack again records nothing twice.
    post(ContentPackInstalled::layoutPack("hearts"));
    EXPECT_EQ(records(), 2u);

    // The shapes must come back from the saved records, again as two and not doubled by the
    // repeated post.
    restart();
    EXPECT_TRUE(hasShape("Creativelayout/hearts/a.plist/shape-1"));
    EXPECT_TRUE(hasShape("Creativelayout/hearts/b.plist/shape-1"));
    EXPECT_EQ(store()->getShapeCount(), baseline + 2);
}

TEST_F(LayoutPackTest, AnInvalidListIsSkippedWhileTheRestOfItsPackMerges) {
    Array tenCells;
    Value oneCell = packShapes(1);
    // Repeats one valid cell ten times, so the number of cells is the only thing wrong with this
    // list.
    for (int i = 0; i < 10; ++i)
        tenCells.push_back(oneCell["collage-shape-templates"]["shape-1"].asArray()->front());
    writeList("mixed", "good.plist", packShapes(2));
    writeList("mixed", "nan.plist",
              withPoints(Array{Dictionary{{"x", std::nan("")}, {"y", 1}}, Dictionary{{"x", 1}, {"y", 1}}}));
    writeList("mixed", "onepoint.plist", withPoints(Array{Dictionary{{"x", 1}, {"y", 1}}}));
    writeList("mixed", "ten.plist",
              Dictionary{{"collage-shape-templates", Dictionary{{"shape-1", tenCells}}}});
    // A readable property list whose root is an array instead of a dictionary.
    writeList("mixed", "array.plist", Array{1, 2});
    std::ofstream(packDir("mixed") / "broken.plist") << "<plist><dict><key>";
    // A few hundred bytes that name one object from everywhere: it would build 2^39 values.
    const auto shared = platform_test::sharedReferenceChain(39);
    std::ofstream(packDir("mixed") / "Hearts.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(shared.data()), std::streamsize(shared.size()));
    // Created before the post so that it sees the lines logged during the merge.
    platform_test::LogLines log;
    post(ContentPackInstalled::layoutPack("mixed"));
    EXPECT_TRUE(hasShape("Creativelayout/mixed/good.plist/shape-1"));
    EXPECT_EQ(store()->getShapeCount(), baseline + 1);
    EXPECT_EQ(records(), 1u);
    const auto said = log.matching("Hearts.plist");
    // Must stop the test when it fails, because said[0] is read next.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("expands to more than"), std::string::npos) << said[0];
}

TEST_F(LayoutPackTest, UnsafePacksAndOtherContentChangeNothing) {
    writeList("linked", "good.plist", packShapes(2));
    // One linked list is enough to refuse the whole pack, including the good list beside it; the
    // oversized file below has the same effect.
    fs::create_symlink("/etc/hostname", packDir("linked") / "evil.plist");
    writeList("huge", "good.plist", packShapes(2));
    { std::ofstream big(packDir("huge") / "big.plist"); }
    // Resizing needs an existing file, which the block above creates and closes first.
    fs::resize_file(packDir("huge") / "big.plist", 50u * 1024 * 1024);
    writeList("target", "good.plist", packShapes(2));
    fs::create_directories(packDir("target").parent_path());
    fs::create_directory_symlink(packDir("target"), packDir("alias"));
    // Several of these names lead to the valid target folder, so they are refused for the name or
    // link itself and not for the content. The explicit length 7 keeps the embedded null, which
    // would otherwise cut the string to "tar".
    const std::vector<std::string> folders = {"linked",  "huge", "alias", "../Creativelayout/target", "a/b",
                                              ".hidden", "a\\b", "",      std::string("tar\0get", 7)};
    for (const auto& f : folders)
        post(ContentPackInstalled::layoutPack(f));
    post(ContentPackInstalled::fontPack("Fonts"), "Fonts");
    post(ContentPackInstalled::filterPack("Warm"), "Warm");
    EXPECT_EQ(store()->getShapeCount(), baseline);
    EXPECT_EQ(records(), 0u);
    // A refused pack does not even notify the delegate, unlike the missing folder below.
    EXPECT_TRUE(delegate->onMain.empty());
    // A folder that does not exist merges nothing but still tells the delegate.
    post(ContentPackInstalled::layoutPack("missing"));
    EXPECT_EQ(store()->getShapeCount(), baseline);
    EXPECT_EQ(delegate->onMain.size(), 1u);
}

TEST_F(LayoutPackTest, APostFromAnotherThreadMergesOnTheMainThread) {
    writeList("late", "a.plist", packShapes(4));
    std::thread poster([] { post(ContentPackInstalled::layoutPack("late")); });
    // Joining ensures that the post has been made, so an unchanged count means the merge is queued
    // rather than not yet requested.
    poster.join();
    EXPECT_EQ(store()->getShapeCount(), baseline); // not yet: it waits for the main queue
    platform::foundation::dispatch::settle();
    EXPECT_TRUE(hasShape("Creativelayout/late/a.plist/shape-1"));
    EXPECT_EQ(delegate->onMain, (std::vector<bool>{true}));
}

TEST_F(LayoutPackTest, ARecordThatNoLongerPassesTheChecksIsSkippedAtLaunch) {
    auto pref = UserPreference::defaultPreference();
    // No files are written for these records, so the good shape can only come from the dictionary
    // stored in the record. The bad one has no points and is checked again at launch without
    // holding back its neighbour.
    pref->updateDownloadedLayoutsWith(Array{Dictionary{{"layoutFolder", "old"},
                                                       {"layoutFile", "bad.plist"},
                                                       {"coreLayoutDictionary", withPoints(Array{})}},
                                            Dictionary{{"layoutFolder", "old"},
                                                       {"layoutFile", "good.plist"},
                                                       {"coreLayoutDictionary", packShapes(2)}}});
    ASSERT_TRUE(pref->save());
    restart();
    EXPECT_TRUE(hasShape("Creativelayout/old/good.plist/shape-1"));
    EXPECT_FALSE(hasShape("Creativelayout/old/bad.plist/shape-1"));
    EXPECT_EQ(store()->getShapeCount(), baseline + 1);
}

} // namespace
} // namespace collagetest
