// The collage editor walked end to end from a fresh sandbox: three photos picked on the
// start screen, a shape layout, border, padding and background swatch 2, a rotated photo,
// a replaced photo, Save to the album and home.

#include "E2eSupport.h"

#include "platform/photos/LocalIdentifier.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

namespace e2e {

namespace {

// The stored collage record: its scalar fields and its archived photo list (a keyed
// archive, JSON: a list of {"$class", "$fields"} nodes).
struct StoredCollage {
    std::int64_t layoutNo = -1, tempType = -1, colorIndex = -1;
    double border = -1, padding = -1, cornerRadius = -1;
    bool hasLayoutInfo = false, hasCreativeLayoutInfo = false, hasBackgroundColor = false;
    std::vector<json> photos;
};

std::optional<StoredCollage> storedCollage(const fs::path& sandbox) {
    std::string error;
    auto db = platform::store::SqliteDatabase::open(
        (sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite").string(), &error);
    if (!db.isOpen()) {
        ADD_FAILURE() << "the store does not open: " << error;
        return std::nullopt;
    }
    auto row = db.prepare("SELECT layoutNo, tempType, backgroundColorIndex, borderWidth, borderPadding, "
                          "borderCornerRadius, layoutInfo IS NOT NULL, creativeLayoutInfo IS NOT NULL, "
                          "backgroundColor IS NOT NULL, CAST(arrMediaProperty AS TEXT) FROM CollageDTO");
    if (!row.isValid() || row.step() != platform::store::SqliteStatement::Step::Row) return std::nullopt;
    StoredCollage c;
    c.layoutNo = row.columnInt64(0);
    c.tempType = row.columnInt64(1);
    c.colorIndex = row.columnInt64(2);
    c.border = row.columnDouble(3);
    c.padding = row.columnDouble(4);
    c.cornerRadius = row.columnDouble(5);
    c.hasLayoutInfo = row.columnInt64(6) != 0;
    c.hasCreativeLayoutInfo = row.columnInt64(7) != 0;
    c.hasBackgroundColor = row.columnInt64(8) != 0;
    auto archive = json::parse(row.columnText(9), nullptr, false);
    if (archive.is_object() && archive["$root"].is_array())
        for (const auto& node : archive["$root"])
            c.photos.push_back(node.value("$fields", json::object()));
    return c;
}

} // namespace

TEST_F(E2eTest, CollageNewSaveStoresTheCollageInTheAlbumWithTheChosenBackground) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("collage_new_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The start screen listed the 3-photo layouts, the editor and the panel showed their
    // controls.
    auto start = labelsIn(dir / "col-start-tree.json");
    EXPECT_TRUE(start.count("LayoutCell0") && start.count("LayoutCell1"));
    auto editor = labelsIn(dir / "col-editor-tree.json");
    for (const char* id : {"btnLayout", "btnBorder", "btnReplace", "btnRotate", "btnMirror", "btnFlip"})
        EXPECT_TRUE(editor.count(id)) << id;
    auto border = labelsIn(dir / "col-border-tree.json");
    EXPECT_TRUE(border.count("TNColorCell2") && border.count("slider"));
    for (const char* shot : {"col-start.png", "col-editor.png", "col-border-adjust.png",
                             "col-border-colors.png", "col-replace.png", "col-saved-sheet.png"})
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / shot).string())) << shot;

    // The album holds the 2048² collage whose corners are the background swatch 2.
    platform::graphics::ImagePtr album;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) album = d.image;
    ASSERT_TRUE(album);
    EXPECT_EQ(album->pixelWidth(), 2048);
    EXPECT_EQ(album->pixelHeight(), 2048);
    for (auto [x, y] : {std::pair{2, 2}, std::pair{2045, 2}, std::pair{2, 2045}, std::pair{2045, 2045}}) {
        const auto* p = album->data() + (static_cast<std::size_t>(y) * album->pixelWidth() + x) * 4;
        // Swatch 2 of the palette is EC008C (the album keeps a compressed copy).
        EXPECT_NEAR(p[2], 0xEC, 6) << x << "," << y;
        EXPECT_NEAR(p[1], 0x00, 6) << x << "," << y;
        EXPECT_NEAR(p[0], 0x8C, 6) << x << "," << y;
    }

    // The collage record: the shape layout at strip position 1 (the first shape of three photos
    // in the strip's order, so its number is 0), the slider values (border
    // dragged up from 28.5, padding down), swatch 2, and the photos in cell order with the
    // astronaut rotated once; the canvas re-fitted the rotated photo, which clears its flag.
    auto stored = storedCollage(sandbox);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tempType, 1);
    EXPECT_EQ(stored->layoutNo, 0);
    EXPECT_TRUE(stored->hasLayoutInfo && stored->hasCreativeLayoutInfo && stored->hasBackgroundColor);
    EXPECT_GT(stored->border, 28.5);
    EXPECT_LE(stored->border, 100);
    EXPECT_GE(stored->padding, 0);
    EXPECT_LT(stored->padding, 28.5);
    EXPECT_EQ(stored->cornerRadius, 0);
    EXPECT_EQ(stored->colorIndex, 2);
    ASSERT_EQ(stored->photos.size(), 3u);
    const char* order[] = {"astronaut.png", "coffee.png", "rocket.jpg"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(stored->photos[i].value("url", std::string()),
                  platform::photos::LocalIdentifier::forAsset(order[i]))
            << order[i];
    EXPECT_EQ(stored->photos[0].value("imageOrientation", -1), 2);
    EXPECT_EQ(stored->photos[0].value("boolOrientationModified", true), false);
    EXPECT_EQ(stored->photos[2].value("imageOrientation", -1), 0);

    const auto all = events();
    const auto* screen = firstEvent(all, "PICKER_SCREEN");
    ASSERT_TRUE(screen);
    EXPECT_EQ(attribute(*screen, "TYPE"), "COLLAGE");
    int selected = 0, started = 0;
    for (const auto& e : all) {
        if (eventName(e) == "PHOTO_SELECTED" && attribute(e, "TYPE") == "COLLAGE") ++selected;
        if (eventName(e) == "PROJECT_STARTED" && attribute(e, "NEW") == "YES" &&
            attribute(e, "TYPE") == "COLLAGE")
            ++started;
    }
    EXPECT_GE(selected, 3);
    EXPECT_EQ(started, 1);
}

TEST_F(E2eTest, CollageReopenedWithAMissingPhotoTellsOnceAndKeepsTheRest) {
    auto first = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                         script("collage_new_save.script").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    fs::remove(sandbox / "PhotoLibrary" / "coffee.png");
    const auto saved = tintora::testing::snapshotFiles(sandbox / "Documents");
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("collage_reopen_missing.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Back without a Save kept the stored picture and thumbnail: the placeholder is not the
    // user's work, and the collage shows whole again once its photo is back.
    EXPECT_FALSE(labelsIn(dir / "col-back-tree.json").count("btnLayout")) << "the editor was left";
    EXPECT_EQ(tintora::testing::snapshotFiles(sandbox / "Documents"), saved);

    auto alert = labelsIn(dir / "col-missing-alert-tree.json");
    EXPECT_TRUE(alert.count("Media Error!"));
    EXPECT_TRUE(alert.count("Got it!"));
    auto resumed = labelsIn(dir / "col-resumed-tree.json");
    EXPECT_TRUE(resumed.count("btnLayout") && resumed.count("viewMainLayoutContainer"));
    EXPECT_FALSE(resumed.count("Media Error!"));

    // The resumed canvas: the background swatch 2 at the container's corner, the placeholder
    // in coffee's cell (top right), the rocket (dark) at the bottom left.
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "col-resumed.png").string());
    ASSERT_TRUE(shot.image);
    auto px = [&](double x, double y) {
        const double s = shot.image->pixelWidth() / 375.0;
        const auto* p = shot.image->data() + (static_cast<std::size_t>(y * s) * shot.image->pixelWidth() +
                                              static_cast<std::size_t>(x * s)) *
                                                 4;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    auto corner = px(14, 102);
    EXPECT_NEAR(corner[0], 0xEC, 8);
    EXPECT_NEAR(corner[2], 0x8C, 8);
    auto placeholder = px(230, 160);
    EXPECT_GT(placeholder[0], 200); // the light placeholder fill
    EXPECT_GT(placeholder[2], 200);

    int resumedEvents = 0;
    for (const auto& e : events())
        if (eventName(e) == "PROJECT_STARTED" && attribute(e, "NEW") == "NO" &&
            attribute(e, "TYPE") == "COLLAGE")
            ++resumedEvents;
    EXPECT_EQ(resumedEvents, 1);
}

} // namespace e2e
