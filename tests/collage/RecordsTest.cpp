/*
 * These tests write collage records with the keyed archiver and read them back with the
 * unarchiver. Because an archive is JSON text, the helpers can parse it, list or edit its stored
 * fields, and turn the edited document back into bytes for another read. One template fills the
 * cell lists of both layout record types and another compares them, so the two types are held to
 * the same behaviour. The remaining tests cover copies, out-of-range indexes, absent fields and
 * damaged archives.
 */
#include "CollageFixture.h"

#include "collage/COLCoreData.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <nlohmann/json.hpp>

namespace collagetest {
namespace {

using platform::foundation::Data;
using platform::foundation::KeyedArchiver;
using platform::foundation::KeyedUnarchiver;
using platform::graphics::AffineTransform;

class RecordsTest : public CollageTest {
protected:
    // The base set-up runs first, then the three record classes are registered, so every test
    // starts with their names known to the archiving code.
    void SetUp() override {
        CollageTest::SetUp();
        LayoutInfo::registerForArchiving();
        CreativeLayoutInfo::registerForArchiving();
        COLImageProperty::registerForArchiving();
    }
    // Appends n entries to each of the six per-cell lists and sets the saved flag. Most values
    // depend on i, so entries that come back in the wrong order are noticed: the content sizes for
    // n = 2 are {100, 200.5} and {101, 200.5}. Fractions and negative numbers are included so that
    // a loss of sign or decimals shows too.
    template <class T> static void fillCells(T& r, int n) {
        for (int i = 0; i < n; ++i) {
            r.addContentSize({100.0 + i, 200.5});
            r.addContentOffset({-3.25 * i, 4});
            r.addContentInset({1, 2.5, -3, -4.75 + i});
            r.addImageViewFrame(Rect(-121.5, i, 384, 288));
            r.addImageViewBound(Rect(0, 0, 192 + i, 144));
            r.addImageViewTransform(AffineTransform::scale(2, 2).translated(i, -i));
        }
        r.setScrollInfoSaved(true);
    }
    template <class T> static void expectSameCells(const T& a, const T& b) {
        EXPECT_EQ(a.arrContentSize, b.arrContentSize);
        EXPECT_EQ(a.arrContentOffset, b.arrContentOffset);
        EXPECT_EQ(a.arrContentInset, b.arrContentInset);
        EXPECT_EQ(a.arrImgViewFrame, b.arrImgViewFrame);
        EXPECT_EQ(a.arrImgViewBound, b.arrImgViewBound);
        EXPECT_EQ(a.arrImgViewTransform, b.arrImgViewTransform);
        EXPECT_EQ(a.getScrollInfoSaved(), b.getScrollInfoSaved());
    }
    static nlohmann::json document(const Data& d) { return nlohmann::json::parse(d.begin(), d.end()); }
    static Data bytes(const nlohmann::json& j) {
        std::string s = j.dump();
        return Data(s.begin(), s.end());
    }
    static std::set<std::string> keysOf(const Data& d) {
        std::set<std::string> keys;
        // The parsed document needs a name of its own: items() refers to the JSON it iterates, so
        // a temporary could be destroyed before the loop body runs.
        auto doc = document(d);
        // Indexing a mutable JSON object adds an absent key as null, so an archive without these
        // entries gives an empty set and the comparison fails, with no exception thrown.
        for (auto& [k, v] : doc["$root"]["$fields"].items())
            keys.insert(k);
        return keys;
    }
};

TEST_F(RecordsTest, LayoutRecordsRoundTripTheirKeysListsFlagAndName) {
    LayoutInfo grid;
    grid.addFrameInfo(Rect(0, 0, 50, 100));
    grid.addFrameInfo(Rect(50, 0, 50, 100));
    grid.strTempName = "mine";
    fillCells(grid, 2);
    Data gridBytes = KeyedArchiver::archivedDataWithRootObject(grid);
    // The whole key set is compared, so an added, dropped or renamed field fails. These names are
    // the stored format: renaming one would leave existing archives unreadable under the new name.
    EXPECT_EQ(keysOf(gridBytes),
              (std::set<std::string>{"strTempName", "arrFrameInfo", "arrContentSize", "arrContentOffset",
                                     "arrContentInset", "arrImgViewFrame", "arrImgViewBound",
                                     "arrImgViewTransform", "isCellScrollInfoSaved"}));
    std::string error;
    auto back = KeyedUnarchiver::unarchivedObject<LayoutInfo>(gridBytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->arrFrameInfo, grid.arrFrameInfo);
    EXPECT_EQ(back->strTempName, "mine");
    expectSameCells(*back, grid);

    // The creative record stores the same six lists and flag under keys with their own prefix.
    // Three cells are used here against two above.
    CreativeLayoutInfo shape;
    fillCells(shape, 3);
    shape.strShapeIdentity = "creative1/shape-2";
    Data shapeBytes = KeyedArchiver::archivedDataWithRootObject(shape);
    EXPECT_EQ(keysOf(shapeBytes),
              (std::set<std::string>{"CreativeArrContentSize", "CreativeArrContentOffset",
                                     "CreativeArrContentInset", "CreativeArrImgViewFrame",
                                     "CreativeArrImgViewBound", "CreativeArrImgViewTransform",
                                     "CreativeIsCellScrollInfoSaved", "CreativeShapeIdentity"}));
    auto shapeBack = KeyedUnarchiver::unarchivedObject<CreativeLayoutInfo>(shapeBytes, &error);
    ASSERT_TRUE(shapeBack) << error;
    expectSameCells(*shapeBack, shape);
    EXPECT_EQ(shapeBack->strShapeIdentity, "creative1/shape-2");

    // An archive of an earlier version (no identity, no flag) reads as unknown and unsaved.
    auto doc = document(shapeBytes);
    // Removing the two fields from a good archive leaves the cell lists as they were, so the read
    // must succeed and fall back to defaults for these two alone.
    doc["$root"]["$fields"].erase("CreativeShapeIdentity");
    doc["$root"]["$fields"].erase("CreativeIsCellScrollInfoSaved");
    auto old = KeyedUnarchiver::unarchivedObject<CreativeLayoutInfo>(bytes(doc), &error);
    ASSERT_TRUE(old) << error;
    EXPECT_TRUE(old->strShapeIdentity.empty());
    EXPECT_FALSE(old->getScrollInfoSaved());
}

TEST_F(RecordsTest, CopiesAreIndependentAndGettersAreSafeForAnyIndex) {
    LayoutInfo grid;
    grid.addFrameInfo(Rect(25, 50, 50, 50));
    fillCells(grid, 1);
    auto copy = grid.copyWithZone();
    // The original has one entry in each list before the copy grows, so sizes still at 1 below
    // show that the lists are not shared.
    copy->addFrameInfo(Rect(1, 2, 3, 4));
    copy->addContentSize({9, 9});
    EXPECT_EQ(grid.arrFrameInfo.size(), 1u);
    EXPECT_EQ(grid.arrContentSize.size(), 1u);
    // Frames are percentages of the given size: on 300 × 200, x = 25 % of 300 = 75, y = 50 % of
    // 200 = 100, and the extent is 150 × 100.
    expectRect(grid.getFrameRectInfoAtIndex(0, 300, 200), Rect(75, 100, 150, 100));

    CreativeLayoutInfo fresh;
    EXPECT_FALSE(fresh.getScrollInfoSaved());
    // On an empty record these are an index below the range, the first index and one well past the
    // end. Each getter answers with a neutral value: zero size, zero rectangle or identity
    // transform.
    for (int i : {-1, 0, 5}) {
        EXPECT_EQ(fresh.getContentSizeInfoAtIndex(i), (Size{0, 0}));
        EXPECT_EQ(fresh.getImageViewFrameInfoAtIndex(i), Rect::zero());
        EXPECT_EQ(fresh.getImageViewTransformInfoAtIndex(i), AffineTransform::identity());
        // The grid does hold a frame at index 0, so that index is replaced by 1, the first one
        // past its end.
        EXPECT_EQ(grid.getFrameRectInfoAtIndex(i == 0 ? 1 : i, 300, 200), Rect::zero());
    }
}

TEST_F(RecordsTest, APhotoRecordRoundTripsAndAMissingSaturationReadsAsZero) {
    COLImageProperty p;
    p.url = "ABC-123/L0/001";
    // The four fractions are exact in binary floating point, which lets the test compare them with
    // plain equality after the round trip.
    p.flHue = 0.25f;
    p.flSaturation = 1.5f;
    p.flBrightness = -0.125f;
    p.flContrast = 0.75f;
    p.boolGetBlurImage = true;
    p.boolOrientationModified = true;
    p.iViewID = 7;
    p.intFilter = 12;
    p.intCategory = 3;
    p.imageOrientation = 5;
    Data d = KeyedArchiver::archivedDataWithRootObject(p);
    // This pins how many fields are stored, not their names. Adding a stored field to the record
    // means changing this number.
    EXPECT_EQ(keysOf(d).size(), 12u);
    std::string error;
    auto back = KeyedUnarchiver::unarchivedObject<COLImageProperty>(d, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->url, p.url);
    EXPECT_EQ(back->flHue, p.flHue);
    EXPECT_EQ(back->flSaturation, p.flSaturation);
    EXPECT_EQ(back->flBrightness, p.flBrightness);
    EXPECT_EQ(back->flContrast, p.flContrast);
    EXPECT_TRUE(back->boolGetBlurImage);
    // This flag was left unset above, so it must come back false although its two neighbours are
    // true.
    EXPECT_FALSE(back->boolGetLayoutImgForCell);
    EXPECT_TRUE(back->boolOrientationModified);
    EXPECT_EQ(back->iViewID, 7);
    EXPECT_EQ(back->intFilter, 12);
    EXPECT_EQ(back->intCategory, 3);
    EXPECT_EQ(back->imageOrientation, 5);
    EXPECT_EQ(back->imgImage, nullptr);

    auto doc = document(d);
    // An absent saturation must read as 0 and must not make the whole record unreadable.
    doc["$root"]["$fields"].erase("flSaturation");
    auto noSaturation = KeyedUnarchiver::unarchivedObject<COLImageProperty>(bytes(doc), &error);
    ASSERT_TRUE(noSaturation) << error;
    EXPECT_EQ(noSaturation->flSaturation, 0.0f);
}

TEST_F(RecordsTest, ArchivesOfTheWrongKindClassOrLengthFailCleanly) {
    LayoutInfo grid;
    grid.addFrameInfo(Rect(0, 0, 100, 100));
    fillCells(grid, 1);
    auto good = document(KeyedArchiver::archivedDataWithRootObject(grid));
    // Each of the 65 entries is a well-formed rectangle text, so the length of the list is the
    // only ground for refusing it.
    auto tooLong = nlohmann::json::array();
    for (int i = 0; i < 65; ++i)
        tooLong.push_back("{{0, 0}, {1, 1}}");
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> damage;
    };
    // Each case makes a single change to a valid layout archive. COLImageProperty is a registered
    // class, so that case differs from the unknown one: the name can be resolved, but the object
    // is not the LayoutInfo the caller asked for.
    const Case cases[] = {
        {"a list that is a number", [](nlohmann::json& j) { j["$root"]["$fields"]["arrFrameInfo"] = 5; }},
        {"an entry that is a number",
         [](nlohmann::json& j) {
             // A braced list of two numbers becomes a JSON array here, so the field keeps its list
             // form and only the entries have the wrong type.
             j["$root"]["$fields"]["arrContentSize"] = {1, 2};
         }},
        {"a name that is a list", [](nlohmann::json& j) { j["$root"]["$fields"]["strTempName"] = {1}; }},
        {"an unknown class", [](nlohmann::json& j) { j["$root"]["$class"] = "NSSomethingElse"; }},
        {"another record's class", [](nlohmann::json& j) { j["$root"]["$class"] = "COLImageProperty"; }},
        {"a list of 65 cells",
         [&](nlohmann::json& j) { j["$root"]["$fields"]["arrImgViewFrame"] = tooLong; }},
    };
    for (const auto& c : cases) {
        // Every case damages a fresh copy, so a failure cannot come from an earlier edit.
        auto doc = good;
        c.damage(doc);
        std::string error;
        // A refused archive must give null and also fill the error text. The string is new for
        // each case, so a message left from the previous one cannot satisfy the check.
        EXPECT_EQ(KeyedUnarchiver::unarchivedObject<LayoutInfo>(bytes(doc), &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

} // namespace
} // namespace collagetest
