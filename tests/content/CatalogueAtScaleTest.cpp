// A catalogue read where the database keeps it: the sections keep their records in place,
// the shop builds models only for the items its first page shows, and the items are those
// (and in the order) the catalogue built from a plain value has.

#include "ContentFixture.h"
#include "content/Promotion.h"
#include "content/SPFilter.h"
#include "content/SPShopInfo.h"
#include "content/StoreCollectionCellDefault.h"
#include "content/StoreCollectionCellPromotion.h"
#include "content/StoreCollectionView.h"
#include "content/TNContentDownloadableShopVC.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/services/BundledSnapshotBackend.h"
#include "platform/ui/DeviceProfile.h"

#include <atomic>
#include <set>

namespace content_test {
namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Json;
using platform::foundation::Value;
using platform::services::BundledSnapshotBackend;
using platform::services::DataSnapshot;
using tintora::SPShopInfo;

class CatalogueAtScaleTest : public ContentFixture {
protected:
    void TearDown() override {
        platform::foundation::log::setSink({});
        platform::net::Reachability::setDefaultProbe(nullptr);
        ContentFixture::TearDown();
    }
    // A database file holding `tree`, served in place as the bundled database is.
    std::shared_ptr<BundledSnapshotBackend> documentDatabase(const Value& tree) {
        const fs::path file = root() / "database.json";
        std::ofstream(file, std::ios::binary) << Json::serialize(tree);
        return std::make_shared<BundledSnapshotBackend>(file);
    }
    // The node at `path` of `backend`, read in place as the shop reads it.
    static DataSnapshot readInPlace(const std::shared_ptr<BundledSnapshotBackend>& backend,
                                    const std::string& path) {
        platform::services::Database::database()->setBackend(backend);
        std::optional<DataSnapshot> got;
        platform::services::Database::database()->referenceWithPath(path).getData(
            [&](std::optional<platform::services::ServiceError>, const DataSnapshot& s) { got = s; });
        EXPECT_TRUE(runMainUntil([&] { return got.has_value(); }));
        return got.value_or(DataSnapshot());
    }
    // Every section's kind, title and items, as the models hold them.
    static std::vector<std::string> describe(const SPShopInfo& info) {
        std::vector<std::string> out;
        for (const auto& section : info.sections) {
            std::string line =
                section->sectionType() + " " + section->title + " " + Json::serialize(section->order) + ":";
            if (!section->items) {
                out.push_back(line + " no items");
                continue;
            }
            for (std::size_t i = 0; i < section->items->size(); ++i) {
                auto item = section->items->at(i);
                line += " " + (item ? Json::serialize(item->serializeIntoInfo()) : std::string("null"));
            }
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(CatalogueAtScaleTest, ACatalogueReadInPlaceHasTheSameSectionsAndItemsAsOneBuiltFromItsValue) {
    // Nulls and values that are no records are skipped, keyed items and a promotion section
    // without items are dropped, equal orders keep the keys' order, and every kind builds
    // its own model.
    const auto tree = Json::parse(R"({"Shop": {
        "Fonts": {"order": 3, "title": "Fonts", "items": [{"content": "Sans.zip", "fonts": [{"displayName": "A"}]}]},
        "Filters": {"order": 1, "title": "Filters",
                    "items": [null, {"content": "packs/Autumn.zip", "detail": {"count": 2, "directory": "a"}},
                              7, "text", [], [1, 2], {}, {"content": "x/...zip"}, null]},
        "CreativeLayouts": {"order": 1, "items": {"a": {"content": "Grid.zip"}}},
        "Artworks": {"order": 2, "items": [{"category": "Party", "thumbImage": "p.png"}]},
        "PromotionSummer": {"order": 0, "title": "Featured",
                            "items": [{"title": "Sale", "actionType": 6, "actionLink": "https://a.example/"}]},
        "promotionNoItems": {"order": 0},
        "Specials": {"order": 1, "title": "Specials", "subtitle": "x"},
        "Broken": 7, "List": [1, 2]}})");
    ASSERT_TRUE(tree);
    auto fromValue = vrnkit::VRObject::initWithInfo<SPShopInfo>(*(*tree)["Shop"].asDictionary());
    fromValue->sortSectionsByOrder();
    auto inPlace = SPShopInfo::initWithSnapshot(readInPlace(documentDatabase(*tree), "Shop"));
    ASSERT_TRUE(inPlace);
    const auto want = describe(*fromValue);
    EXPECT_EQ(describe(*inPlace), want);
    ASSERT_EQ(want.size(), 5u);
    EXPECT_EQ(inPlace->sections[1]->items->size(), 3u) << "two packs and the empty record";

    // A node that is no dictionary is no catalogue.
    for (const char* node : {R"({"Shop": [1, 2]})", R"({"Shop": 5})"})
        EXPECT_FALSE(SPShopInfo::initWithSnapshot(readInPlace(documentDatabase(*Json::parse(node)), "Shop")))
            << node;
}

TEST_F(CatalogueAtScaleTest, ReadingTheSameNodeAgainSharesItsListsAndUndoesWhatAScreenChanged) {
    platform::services::Database::database()->setBackend(documentDatabase(*Json::parse(R"({"Shop": {
        "Filters": {"order": 1, "items": [{"content": "A.zip"}, {"content": "B.zip"}]},
        "Fonts": {"order": 2, "items": [{"content": "S.zip"}]}}})")));
    auto read = [this] {
        std::shared_ptr<SPShopInfo> got;
        tintora::ShopInfoCenter::shared().read([&](std::shared_ptr<SPShopInfo> info, const std::string&) {
            got = info ? info : std::make_shared<SPShopInfo>();
        });
        EXPECT_TRUE(runMainUntil([&] { return got != nullptr; }));
        return got;
    };
    auto first = read();
    ASSERT_EQ(first->numberOfSection(), 2u);
    // A screen keeps only some items and moves a row, as the shop does with its copy.
    first->sections[0]->items = first->sections[0]->items->filtered(nullptr);
    std::swap(first->sections[0], first->sections[1]);
    auto second = read();
    ASSERT_EQ(second->numberOfSection(), 2u);
    EXPECT_TRUE(second->sections[0]->isTypeOf("SPFilter"));
    EXPECT_EQ(second->sections[0]->items->size(), 2u);
    EXPECT_NE(second->sections[0], first->sections[1]);
    // The lists were not walked again: the second read shares the first read's.
    EXPECT_EQ(second->sections[1]->items, first->sections[0]->items);
    EXPECT_EQ(second->sections[0]->items->at(1), read()->sections[0]->items->at(1));
    // A screen's changes to a catalogue read again stay its own too.
    second->sections[0]->items = second->sections[0]->items->filtered(nullptr);
    std::swap(second->sections[0], second->sections[1]);
    auto third = read();
    ASSERT_EQ(third->numberOfSection(), 2u);
    EXPECT_TRUE(third->sections[0]->isTypeOf("SPFilter"));
    EXPECT_EQ(third->sections[0]->items->size(), 2u);

    // Once the node has changed (a new pack), a read gives its new sections, not the kept ones.
    platform::services::Database::database()->setBackend(documentDatabase(*Json::parse(R"({"Shop": {
        "Filters": {"order": 1, "items": [{"content": "A.zip"}, {"content": "B.zip"}, {"content": "C.zip"}]},
        "Fonts": {"order": 2, "items": [{"content": "S.zip"}]}}})")));
    auto changed = read();
    ASSERT_EQ(changed->numberOfSection(), 2u);
    EXPECT_EQ(changed->sections[0]->items->size(), 3u);
}

TEST_F(CatalogueAtScaleTest, TheLaunchLeavesTheListsUnwalkedAndTheShopIsHandedThemWalked) {
    platform::services::Database::database()->setBackend(documentDatabase(*Json::parse(R"({"Shop": {
        "Filters": {"order": 1, "items": [{"content": "A.zip"}, null, {"content": "B.zip"}]},
        "Fonts": {"order": 2, "items": [{"content": "S.zip"}]}}})")));
    auto& center = tintora::ShopInfoCenter::shared();
    bool preloaded = false;
    center.preload([&](bool found, const std::string&) { preloaded = found; });
    ASSERT_TRUE(runMainUntil([&] { return preloaded; }));
    auto launched = center.shopInfo();
    ASSERT_TRUE(launched);
    EXPECT_FALSE(launched->listsPrepared());
    std::shared_ptr<SPShopInfo> kept;
    center.read(false, [&](std::shared_ptr<SPShopInfo> info, const std::string&) {
        EXPECT_TRUE(platform::foundation::dispatch::main().isCurrent());
        kept = info;
    });
    ASSERT_TRUE(runMainUntil([&] { return kept != nullptr; }));
    EXPECT_EQ(kept, launched);
    EXPECT_TRUE(kept->listsPrepared());
    EXPECT_EQ(kept->sections[0]->items->size(), 2u);
}

TEST_F(CatalogueAtScaleTest, TheShopBuildsModelsOnlyForTheItemsItsFirstPageShows) {
    constexpr int kCount = 20000;
    // Every pack names more preview images than a pack can hold, so each filter model built
    // logs one warning: the warnings count the models built.
    Array filters, cards;
    for (int i = 0; i < kCount; ++i) {
        filters.push_back(Dictionary{{"content", "packs/F" + std::to_string(i) + ".zip"},
                                     {"title", "F" + std::to_string(i)},
                                     {"detail", Dictionary{{"count", 1LL << 40}, {"directory", "d"}}}});
        // Every other card is one the rule never shows.
        cards.push_back(Dictionary{{"title", "Card " + std::to_string(i)},
                                   {"actionType", i % 2 ? 6LL : 1LL},
                                   {"actionLink", "https://promo.example/" + std::to_string(i)}});
    }
    auto backend = documentDatabase(Dictionary{
        {"Shop", Dictionary{{"Filters", Dictionary{{"order", 1LL}, {"title", "Filters"}, {"items", filters}}},
                            {"PromotionFeatured", Dictionary{{"order", 0LL}, {"items", cards}}}}}});
    platform::services::Database::database()->setBackend(backend);
    std::atomic<int> filterBuilds{0};
    platform::foundation::log::setSink([&](platform::foundation::log::Level, const std::string& line) {
        if (line.find("SPFilter in the catalogue") != std::string::npos) ++filterBuilds;
    });
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });

    auto screen = tintora::TNContentDownloadableShopVC::instantiate();
    ASSERT_TRUE(screen);
    screen->view()->setFrame(platform::ui::Rect({0, 0}, platform::ui::DeviceProfile::current().screenSize));
    screen->initialSetting();
    ASSERT_TRUE(runMainUntil([&] { return screen->shop != nullptr; }));
    screen->view()->layoutIfNeeded();
    auto list = screen->storeCollectionView;
    list->layoutIfNeeded();
    ASSERT_EQ(list->numberOfItemsInSection(0), 2);

    auto filterRow = std::dynamic_pointer_cast<tintora::StoreCollectionCellDefault>(
        list->cellForItemAtIndexPath(platform::ui::IndexPath(0, 1)));
    ASSERT_TRUE(filterRow);
    filterRow->layoutIfNeeded();
    filterRow->collectionView->layoutIfNeeded();
    EXPECT_EQ(filterRow->collectionView->numberOfItemsInSection(0), kCount);
    // The first page's packs, in the catalogue's order, and no model besides theirs.
    std::set<std::string> shown;
    for (const auto& ip : filterRow->collectionView->indexPathsForVisibleItems()) {
        auto cell = std::dynamic_pointer_cast<tintora::StoreDefaultCollectionViewCell>(
            filterRow->collectionView->cellForItemAtIndexPath(ip));
        ASSERT_TRUE(cell);
        auto pack = std::dynamic_pointer_cast<tintora::SPFilter>(cell->shopItem());
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->title, "F" + std::to_string(ip.item));
        EXPECT_EQ(pack->content, tintora::ShopInfoCenter::shared().baseURLForKey("filters") + "packs/F" +
                                     std::to_string(ip.item) + ".zip");
        shown.insert(pack->title);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), 10u);
    EXPECT_EQ(filterBuilds.load(), int(shown.size()));

    // The promotion strip holds the cards the rule shows, in order, the first one on screen.
    auto strip = std::dynamic_pointer_cast<tintora::StoreCollectionCellPromotion>(
        list->cellForItemAtIndexPath(platform::ui::IndexPath(0, 0)));
    ASSERT_TRUE(strip);
    ASSERT_TRUE(strip->collectionView->arrItems);
    EXPECT_EQ(strip->collectionView->arrItems->size(), std::size_t(kCount / 2));
    auto second = std::dynamic_pointer_cast<tintora::Promotion>(strip->collectionView->arrItems->at(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "Card 3");
    // Asking again hands out the model already built.
    EXPECT_EQ(strip->collectionView->arrItems->at(1), second);
}

} // namespace
} // namespace content_test
