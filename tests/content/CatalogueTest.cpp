/*
 * Checks the shop catalogue from parsed JSON to typed items with their derived addresses and
 * folders, then the shared ShopInfoCenter that supplies base addresses, reads the catalogue and
 * queues downloads. The first two tests build the catalogue directly from literals. The next two
 * put nodes in the fixture's in-memory database, call the centre and drain the queues before
 * checking the answers. The last waits on a real connection attempt instead. The centre is one
 * shared object, so the tests rely on the fixture resetting it before and after each of them.
 */
#include "content/SPArtwork.h"
#include "content/SPFilter.h"
#include "content/SPFontPack.h"
#include "content/SPLayout.h"
#include "tests/content/ContentFixture.h"

#include "platform/foundation/Json.h"

namespace {

using namespace tintora;
using platform::foundation::Dictionary;
using platform::foundation::Json;
using platform::foundation::Value;
using platform::services::BuildSettings;
namespace dispatch = platform::foundation::dispatch;
namespace fs = std::filesystem;

class CatalogueTest : public content_test::ContentFixture {
protected:
    std::shared_ptr<SPShopInfo> parse(const std::string& json) {
        auto v = Json::parse(json);
        EXPECT_TRUE(v && v->asDictionary()) << json;
        auto info = vrnkit::VRObject::initWithInfo<SPShopInfo>(*v->asDictionary());
        // Sorted here explicitly, so tests that index into sections can count on "order" rather
        // than on the sequence of keys in the JSON.
        info->sortSectionsByOrder();
        return info;
    }
    // Read from the centre at each call, so a result taken before a merge can differ from one
    // taken after it.
    std::string base(const char* key) { return ShopInfoCenter::shared().baseURLForKey(key); }
    // The returned reference points into `info`, so the caller must keep that object alive while
    // using the list.
    static const SPShopItemList& itemsOf(SPShopInfo& info, const char* kind) {
        for (auto& s : info.sections)
            if (s->isTypeOf(kind)) return *s->items;
        // Gives the reference something lasting to bind to when no section matches. ADD_FAILURE
        // records the failure without stopping the test, so the caller goes on with this empty
        // list.
        static const SPShopItemList none(nullptr, {});
        ADD_FAILURE() << "no section of " << kind;
        return none;
    }
};

TEST_F(CatalogueTest, SectionsByKindAndOrder) {
    auto info = parse(R"({
        "Fonts": {"order": 3, "items": {"a": {"content": "x.zip"}}},
        "PromotionSummer": {"order": 2, "items": [{"title": "Sale"}]},
        "promotionNoItems": {"order": 0},
        "Specials": {"order": 1, "title": "Specials"},
        "Filters": {"order": 4, "items": [null, {"content": "packs/Autumn.zip"}, null]},
        "Artworks": {"order": 5, "items": []},
        "Broken": 7
    })");
    // "Fonts" with keyed items and a promotion without items are dropped; the plain
    // section stays without items; sections come sorted by "order".
    ASSERT_EQ(info->numberOfSection(), 4u);
    // Orders 1, 2, 4 and 5 survive and land at indexes 0 to 3. "Broken" is gone too, as its value
    // is a number and not a dictionary.
    EXPECT_EQ(info->sections[0]->sectionType(), "SPShopItem");
    EXPECT_EQ(info->sections[0]->title, "Specials");
    // A missing "items" leaves a null pointer, while the empty array of "Artworks" below gives a
    // real list of size zero. Code that walks the sections has to tell the two apart.
    EXPECT_FALSE(info->sections[0]->items);
    EXPECT_TRUE(info->sections[1]->isTypeOf("Promotion"));
    EXPECT_TRUE(info->sections[2]->isTypeOf("SPFilter"));
    ASSERT_EQ(info->sections[2]->items->size(), 1u); // the nulls are skipped
    EXPECT_TRUE(info->sections[3]->isTypeOf("SPArtwork"));
    EXPECT_TRUE(info->sections[3]->items->empty());
    info->createSectionForVRNMoreApps();
    EXPECT_FALSE(info->sections.back()->isTypeOf("VRNMoreApps"));
}

TEST_F(CatalogueTest, PackItems) {
    // These sections carry no "order", so the checks find them by kind through itemsOf and not by
    // index.
    auto info = parse(R"({
        "Fonts": {"items": [{"content": "packs/Autumn Leaves.zip", "thumbImage": "t/a b.png",
                              "fonts": [{"displayName": "A"}, {"displayName": "B"}, {"displayName": "C"}]}]},
        "Filters": {"items": [{"content": "Autumn.zip", "detail": {"count": 3, "directory": "/autumn/"}},
                              {"content": "x/...zip"}, {"content": "x/tab\\t.zip"}]},
        "CreativeLayouts": {"items": [{"content": "Grid.zip", "detail": {"count": 0, "directory": "g"}}]},
        "Artworks": {"items": [{"category": "Birthday", "thumbImage": "Birthday thumb.png", "content": "raw",
                                "detail": {"count": 1, "directory": "bd"}}]}
    })");
    auto fonts = std::dynamic_pointer_cast<SPFontPack>(itemsOf(*info, "SPFontPack").at(0));
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->content, base("fonts") + "packs/Autumn%20Leaves.zip");
    EXPECT_EQ(fonts->thumbImage, base("fonts") + "t/a%20b.png");
    // The address keeps the space as %20, but the folder name has it as a plain space:
    // "packs/Autumn Leaves.zip" loses its directory and extension and becomes "Autumn Leaves".
    EXPECT_EQ(fonts->savedFolder(), "Autumn Leaves");
    EXPECT_EQ(fonts->PackName(), "Autumn Leaves");
    EXPECT_EQ(fonts->savedDirectoryPath(),
              platform::foundation::Sandbox::documents() / "Fonts" / "Autumn Leaves");
    ASSERT_EQ(fonts->fonts.size(), 3u);
    // The fonts come out in reverse of the JSON: A, B, C is read back as C, B, A.
    EXPECT_EQ(fonts->fonts[0]->displayName, "C");
    EXPECT_EQ(fonts->fonts[2]->displayName, "A");
    EXPECT_FALSE(fonts->isItemDownloaded());
    // The folder's existence alone decides the answer: an empty directory turns it from false to
    // true.
    fs::create_directories(fonts->savedDirectoryPath());
    EXPECT_TRUE(fonts->isItemDownloaded());

    const auto& filters = itemsOf(*info, "SPFilter");
    auto autumn = std::dynamic_pointer_cast<SPFilter>(filters[0]);
    const std::string filtersBase = base("filters");
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // the base has the https scheme.
    ASSERT_EQ(filtersBase.rfind("https://", 0), 0u);
    // The slashes around "/autumn/" are not doubled in the result, and count 3 yields the numbers
    // 0 to 2.
    EXPECT_EQ(autumn->detailImages,
              (std::vector<std::string>{filtersBase + "autumn/0.png", filtersBase + "autumn/1.png",
                                        filtersBase + "autumn/2.png"}));
    // Names that cannot be folders make their items not downloadable.
    EXPECT_TRUE(autumn->isDownloadable());
    // Taking ".zip" off "...zip" leaves "..", which would name the parent folder.
    EXPECT_FALSE(std::dynamic_pointer_cast<SPFilter>(filters[1])->isDownloadable()); // ".."
    EXPECT_FALSE(std::dynamic_pointer_cast<SPFilter>(filters[2])->isDownloadable()); // a control character
    // With no usable name the path is empty, and the item must then count as not downloaded.
    EXPECT_TRUE(std::dynamic_pointer_cast<SPFilter>(filters[1])->savedDirectoryPath().empty());
    EXPECT_FALSE(std::dynamic_pointer_cast<SPFilter>(filters[1])->isItemDownloaded());

    auto grid = std::dynamic_pointer_cast<SPLayout>(itemsOf(*info, "SPLayout").at(0));
    EXPECT_TRUE(grid->detailImages.empty());
    // The folder is spelled "Creativelayout", unlike the JSON key "CreativeLayouts"; the
    // difference matters on a case-sensitive file system.
    EXPECT_EQ(grid->savedDirectoryPath(),
              platform::foundation::Sandbox::documents() / "Creativelayout" / "Grid");

    auto art = std::dynamic_pointer_cast<SPArtwork>(itemsOf(*info, "SPArtwork").at(0));
    EXPECT_EQ(art->thumbImage, base("artworks") + "Birthday thumb.png"); // not encoded
    EXPECT_EQ(art->content, "raw");
    EXPECT_EQ(art->category, "Birthday");
    EXPECT_EQ(art->detailImages, std::vector<std::string>{base("artworks") + "bd/0.png"});
    // True although no folder was created for it, unlike the font pack above. Its content also
    // stays "raw", without the base in front.
    EXPECT_TRUE(art->isItemDownloaded());
}

TEST_F(CatalogueTest, BaseURLMergeAcceptsOnlyAllowedHttpsHosts) {
    // Taken before preload, since the merge may change the table and the check below needs the
    // earlier value.
    const std::string defaultFilters = base("filters");
    database->setNode("BaseURL", Dictionary{{"fonts", "https://content.newtintora.example/f2/"},
                                            {"extra", "https://storage.newtintora.example/x/"},
                                            {"filters", "http://content.newtintora.example/plain/"},
                                            {"creativelayout", "https://elsewhere.example/c/"},
                                            {"artworks", 5LL}});
    database->setNode(
        "Shop",
        Dictionary{{"Filters",
                    Dictionary{{"items", platform::foundation::Array{Dictionary{{"content", "A.zip"}}}}}}});
    int answered = 0;
    bool success = false;
    ShopInfoCenter::shared().preload([&](bool ok, const std::string&) {
        ++answered;
        success = ok;
    });
    // Runs the queued work. The callback writes to locals by reference, so they must still be in
    // scope here.
    dispatch::settle();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(success);
    EXPECT_EQ(base("fonts"), "https://content.newtintora.example/f2/");
    EXPECT_EQ(base("extra"), "https://storage.newtintora.example/x/");
    EXPECT_EQ(base("filters"), defaultFilters);                             // http refused
    EXPECT_EQ(base("creativelayout").find("elsewhere"), std::string::npos); // foreign host refused
    // The node holds the number 5 for this key, which is no address, so the existing entry stays.
    EXPECT_EQ(base("artworks"), "https://content.newtintora.example/contents/newTintora/artworks/");
    EXPECT_EQ(base("nothing"), "");
    // The catalogue was parsed after the merge, on the final table.
    auto info = ShopInfoCenter::shared().shopInfo();
    ASSERT_TRUE(info);
    auto item = std::dynamic_pointer_cast<SPFilter>(info->sections[0]->items->at(0));
    EXPECT_EQ(item->content, defaultFilters + "A.zip");
}

TEST_F(CatalogueTest, ReadsAnswerEveryCallerOnce) {
    database->setNode("Shop", Dictionary{{"Specials", Dictionary{{"order", 1LL}}}});
    std::vector<std::string> answers;
    ShopInfoCenter::shared().read(false, [&](std::shared_ptr<SPShopInfo> info, const std::string& error) {
        answers.push_back(info ? "info" : "none:" + error);
    });
    ShopInfoCenter::shared().read([&](std::shared_ptr<SPShopInfo> info, const std::string&) {
        answers.push_back(info ? "info" : "none");
    });
    ShopInfoCenter::shared().read([&](std::shared_ptr<SPShopInfo> info, const std::string& error) {
        // The records are made on a worker; the answer still comes on the main thread.
        EXPECT_TRUE(dispatch::main().isCurrent());
        answers.push_back(info ? "info" : error);
    });
    dispatch::settle();
    // The differing labels show who was answered when. The read(false) call got no catalogue and
    // an empty error, the third call was turned down with an error, and only then did the second
    // receive the catalogue. Callers therefore can't expect answers in the order of their calls.
    EXPECT_EQ(answers, (std::vector<std::string>{"none:", "Info Not Found!", "info"}));
    database->setNode("Shop", Value());
    // The catalogue from the first part is still held, yet passing true reports the now empty node
    // instead of handing out that copy.
    ShopInfoCenter::shared().read(true, [&](std::shared_ptr<SPShopInfo> info, const std::string& error) {
        answers.push_back(info ? "info" : error);
    });
    dispatch::settle();
    EXPECT_EQ(answers.back(), "Info Not Found!");
    EXPECT_TRUE(ShopInfoCenter::shared().shopInfo()); // the earlier catalogue stays
}

TEST_F(CatalogueTest, QueueingNeedsMoreThan200MiBFreeAndAnAllowedHost) {
    // Must come before any use of the centre: it replaces the list of allowed hosts and then
    // resets the centre.
    trustTestServer();
    const std::string url = "https://127.0.0.1:9/contents/Autumn.zip";
    const std::string folder = (platform::foundation::Sandbox::documents() / "Filters").string();
    auto& center = ShopInfoCenter::shared();

    // Exactly 200 MiB, or 209,715,200 bytes, is still refused: the limit itself is not enough.
    platform::foundation::Sandbox::setFreeSpaceOverride(200ull << 20);
    EXPECT_EQ(center.downloadContentFrom(url, folder), nullptr);
    EXPECT_TRUE(center.savePathMap().empty());

    EXPECT_EQ(center.downloadContentFrom("http://127.0.0.1:9/Autumn.zip", folder), nullptr);
    EXPECT_EQ(center.downloadContentFrom("https://elsewhere.example/Autumn.zip", folder), nullptr);
    EXPECT_EQ(center.downloadContentFrom("https://127.0.0.1:9/x/...zip", folder), nullptr);

    // One MiB above the limit, so space no longer explains a null result below. Dots written as
    // %2E or %2e count as dots too.
    platform::foundation::Sandbox::setFreeSpaceOverride(201ull << 20);
    // A pack's address may not climb out of its folder on the content host: the transfer would
    // collapse the dot segments and fetch another path there.
    for (const char* climbing : {"https://127.0.0.1:9/contents/filters/../../private/Autumn.zip",
                                 "https://127.0.0.1:9/contents/%2E%2e/private/Autumn.zip",
                                 "https://127.0.0.1:9/contents/./Autumn.zip"})
        EXPECT_EQ(center.downloadContentFrom(climbing, folder), nullptr) << climbing;
    EXPECT_TRUE(center.savePathMap().empty());

    auto listener = center.downloadContentFrom(url, folder);
    ASSERT_TRUE(listener);
    // The centre hands back the very same listener while the download is pending, so a screen can
    // pick up its progress by address.
    EXPECT_EQ(center.progressListenerFor(url), listener);
    // Written at once, not only when the app goes to the background.
    auto stored =
        platform::foundation::UserDefaults::standard().objectForKey(ShopInfoCenter::kSavePathMapKey);
    ASSERT_TRUE(stored.asDictionary());
    EXPECT_EQ(stored.asDictionary()->at(url).toString(), folder);
    // Nothing listens on port 9: the download fails, and the item can be asked for again.
    ASSERT_TRUE(runMainUntil([&] { return center.progressListenerFor(url) == nullptr; }));
    // The centre has already let go of its entry, but the listener held here still tells how the
    // download ended.
    EXPECT_TRUE(listener->hasFailed());
    EXPECT_TRUE(center.savePathMap().empty());
}

} // namespace
