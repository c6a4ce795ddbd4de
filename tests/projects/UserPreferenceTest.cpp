/*
 * Checks the stored user preference: its identity, its list of preferred colours and its records
 * of downloaded packs. Changes are made through UserPreference or the CoreDataTest harness and
 * read back through the same objects. Where persistence matters, relaunch() comes between writing
 * and reading, so the values must come from storage and not from memory. The colour tests depend
 * on the palette file in the bundle, which sets how many default colours there are.
 */
#include "ProjectsFixture.h"

#include "projects/model/UserPreferenceDTO.h"
#include "projects/services/CoreDataTest.h"

#include "platform/foundation/UUID.h"

using namespace tintora;
using namespace tintora::testing;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::graphics::Color;

namespace {

class UserPreferenceTest : public ProjectsTest {};

TEST_F(UserPreferenceTest, FirstLaunchMakesTheKeyAndTheRecordAndGivesTheDefaultPalette) {
    auto pref = UserPreference::defaultPreference();
    // The key kept in the user defaults is also the record's guid, which is how a later launch
    // finds the same row.
    std::string key = platform::foundation::UserDefaults::standard().stringForKey("kDefaultPreferenceKey");
    EXPECT_TRUE(platform::foundation::UUID::isValid(key));
    ASSERT_NE(pref->dto, nullptr);
    EXPECT_EQ(pref->dto->guid(), key);
    EXPECT_EQ(pref->dto->stringForKey("user_email"), key);
    EXPECT_EQ(pref->totalDefaultColors, 10);
    auto colors = pref->preferredColors();
    ASSERT_EQ(colors.size(), 10u);
    EXPECT_EQ(colors[1], Color::fromBytes(10, 245, 7));
    // Saved explicitly before the relaunch, since the lines after it expect the row to exist in
    // storage.
    EXPECT_TRUE(pref->save());

    relaunch();
    auto again = UserPreference::defaultPreference();
    EXPECT_EQ(again->dto->guid(), key); // the same row on every launch
    EXPECT_TRUE(UserPreferenceDTO::exist(key, UserPreference::getContext()));
    EXPECT_EQ(again->preferredColors(), colors);
}

TEST_F(UserPreferenceTest, PickedColoursGoInFrontUpToFiveBeyondThePalette) {
    auto pref = UserPreference::defaultPreference();
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 7; ++i) {
        // The blue byte runs from 100 to 106, so no pick equals the one before it, which would
        // change nothing.
        Color pick = Color::fromBytes(1, 2, 100 + i);
        pref->updatePreferredColor(pick);
        auto colors = pref->preferredColors();
        sizes.push_back(colors.size());
        // A pick lands at index 1, directly behind the first entry, not at index 0.
        EXPECT_EQ(colors[1], pick);
    }
    // Ten palette colours grow by one per pick to 15; the sixth and seventh picks leave the size
    // there.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{11, 12, 13, 14, 15, 15, 15}));
    auto before = pref->preferredColors();
    pref->updatePreferredColor(before[1]); // the same colour again changes nothing
    EXPECT_EQ(pref->preferredColors(), before);
}

TEST_F(UserPreferenceTest, WithoutAPaletteFileAPickStillLands) {
    // Removed before the preference is first requested, so it is created with no palette to read.
    std::filesystem::remove(m_root / "bundle" / "TNColorProperties.plist");
    auto pref = UserPreference::defaultPreference();
    EXPECT_EQ(pref->totalDefaultColors, 0);
    EXPECT_TRUE(pref->preferredColors().empty());
    pref->updatePreferredColor(Color(1, 0, 0));
    pref->updatePreferredColor(Color(0, 1, 0));
    // With an empty list the first pick takes index 0. The second goes in at index 1 as usual, so
    // red stays ahead of green.
    EXPECT_EQ(pref->preferredColors(), (std::vector<Color>{Color(1, 0, 0), Color(0, 1, 0)}));
}

TEST_F(UserPreferenceTest, UpdatingColoursReplacesByPositionAndDropsExtras) {
    auto pref = UserPreference::defaultPreference();
    pref->setPreferredColors({Color(1, 0, 0), Color(0, 1, 0)});
    // An empty update leaves the list alone; had it cleared the two colours, the next call would
    // have no positions to replace.
    pref->updatePreferredColors({});
    // Three colours meet two stored ones: blue replaces red, white replaces green, and black has
    // no position and is dropped.
    pref->updatePreferredColors({Color(0, 0, 1), Color(1, 1, 1), Color(0, 0, 0)});
    EXPECT_EQ(pref->preferredColors(), (std::vector<Color>{Color(0, 0, 1), Color(1, 1, 1)}));
}

TEST_F(UserPreferenceTest, DeveloperHarnessStoresFiveColoursAndUpdatesTheFirstTwo) {
    auto& harness = CoreDataTest::sharedInstance();
    harness.run(); // does nothing
    harness.testSetColors();
    relaunch(); // each write was saved
    EXPECT_EQ(harness.testGetColors(), (std::vector<Color>{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1),
                                                           Color(1, 1, 0), Color(0, 1, 1)}));
    // Two positions change, red to magenta and green to mid grey; the other three colours must
    // survive the update.
    harness.testUpdateColors();
    relaunch();
    EXPECT_EQ(harness.testGetColors(), (std::vector<Color>{Color(1, 0, 1), Color(0.5, 0.5, 0.5),
                                                           Color(0, 0, 1), Color(1, 1, 0), Color(0, 1, 1)}));
}

TEST_F(UserPreferenceTest, DownloadedPacksAreListedOnceByExactNameInOrder) {
    auto pref = UserPreference::defaultPreference();
    EXPECT_TRUE(pref->downloadedLayouts().empty());
    pref->updateFilterGroupsWith({Dictionary{{"filterGroupName", "Retro10"}, {"filterCategoryName", "Film"}},
                                  Dictionary{{"filterGroupName", "Mono"}, {"extra", 3}}});
    // "Retro1" is contained in "Retro10" but is another pack; "Mono" is already listed.
    pref->updateFilterGroupsWith({Dictionary{{"filterGroupName", "Retro1"}},
                                  Dictionary{{"filterGroupName", "Mono"}},
                                  Dictionary{{"filterGroupName", "%"}}});
    ASSERT_TRUE(pref->save());
    relaunch();
    auto groups = UserPreference::defaultPreference()->downloadedFilterGroups();
    // Five dictionaries were passed in and four remain, because the second "Mono" is skipped. "%"
    // is listed as a pack of its own, so the name must be compared literally and not as a wildcard
    // pattern.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0]["filterGroupName"].toString(), "Retro10");
    EXPECT_EQ(groups[0]["filterCategoryName"].toString(), "Film");
    // The dictionaries come back as they were given, without an added "order" key.
    EXPECT_FALSE(groups[0].contains("order"));
    // A key the test made up is kept too, and the later "Mono" without it did not overwrite the
    // first record.
    EXPECT_EQ(groups[1]["extra"].toInt(), 3);
    EXPECT_EQ(groups[2]["filterGroupName"].toString(), "Retro1");
    EXPECT_EQ(groups[3]["filterGroupName"].toString(), "%");

    auto pref2 = UserPreference::defaultPreference();
    pref2->updateDownloadedLayoutsWith(
        {Dictionary{{"layoutFolder", "L2"}}, Dictionary{{"layoutFolder", "L1"}}});
    pref2->updateDownloadedFontsWith({Dictionary{{"fontName", "Serif"}, {"fontShowName", "Serif Pro"}}});
    auto layouts = pref2->downloadedLayouts();
    ASSERT_EQ(layouts.size(), 2u);
    // L2 was given first and stays first, so the list follows insertion and is not sorted by name.
    EXPECT_EQ(layouts[0]["layoutFolder"].toString(), "L2");
    // A pack with several lists keeps one record per list.
    pref2->updateDownloadedLayoutsWith({Dictionary{{"layoutFolder", "L3"}, {"layoutFile", "a.plist"}},
                                        Dictionary{{"layoutFolder", "L3"}, {"layoutFile", "b.plist"}},
                                        Dictionary{{"layoutFolder", "L3"}, {"layoutFile", "a.plist"}},
                                        Dictionary{{"layoutFolder", "L1"}}});
    layouts = pref2->downloadedLayouts();
    // Folder and file together identify a layout: L2 and L1 are joined by L3 with a.plist and L3
    // with b.plist, while the repeated L3 with a.plist and the repeated L1 add nothing.
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts[3]["layoutFile"].toString(), "b.plist");
    EXPECT_EQ(pref2->downloadedFonts()[0]["fontShowName"].toString(), "Serif Pro");
}

} // namespace
