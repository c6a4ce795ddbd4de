// The text walk: a styled, textured, faded text item typed, placed, saved and reopened.

#include "E2eSupport.h"

#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

namespace e2e {

namespace {

// The defaults are values no good row would give: an opacity and a style index of -1, and no rows.
// A store that cannot be opened or queried therefore fails the test's checks instead of passing by
// chance.
struct StoredText {
    std::string text, colorName, center;
    double opacity = -1;
    std::int64_t styleIndex = -1;
    int rows = 0;
};

// Counts the rows of the table while overwriting the same fields, so the result holds the last row
// read. The fields describe the item only when `rows` is 1, which the test checks before it looks
// at them.
StoredText storedText(const fs::path& sandbox) {
    StoredText out;
    std::string error;
    auto db = platform::store::SqliteDatabase::open(
        (sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite").string(), &error);
    if (!db.isOpen()) {
        ADD_FAILURE() << "the store does not open: " << error;
        return out;
    }
    auto row =
        db.prepare("SELECT strText, strColorName, opacity, styleIndex, currentCenter FROM StyleInfoDTO");
    while (row.isValid() && row.step() == platform::store::SqliteStatement::Step::Row) {
        ++out.rows;
        out.text = row.columnText(0);
        out.colorName = row.columnText(1);
        out.opacity = row.columnDouble(2);
        out.styleIndex = row.columnInt64(3);
        out.center = row.columnText(4);
    }
    return out;
}

// Depth-first search that tests a node before its children and returns the first match, or
// nullptr. The pointer leads into the tree passed in, so that tree must be a named value that
// outlives it, not a temporary.
const json* nodeWithId(const json& node, const std::string& id) {
    if (node.value("accessibilityIdentifier", std::string()) == id) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto found = nodeWithId(c, id)) return found;
    return nullptr;
}

} // namespace

TEST_F(E2eTest, TextIsTypedStyledTexturedFadedSavedAndReopened) {
    auto r = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("photo_edit_text.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("SUMMER"), std::string::npos) << "the user's text stays out of the log";

    // The entry screen opened empty for the default item.
    auto opened = json::parse(readAll(dir / "text-entry-open-tree.json"));
    const json* input = nodeWithId(opened, "textInputView");
    ASSERT_TRUE(input);
    // The "?" fallback makes a node without a "text" key fail here, rather than pass as an empty
    // field.
    EXPECT_EQ(input->value("text", std::string("?")), "");
    EXPECT_TRUE(nodeWithId(opened, "StyleContainerView")) << "the default item is on the canvas";
    for (const char* shot :
         {"text-entry.png", "text-panel-fonts.png", "text-panel-colors.png", "text-panel-opacity.png"})
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / shot).string())) << shot;

    // One stored row with the text and every choice.
    const auto stored = storedText(sandbox);
    EXPECT_EQ(stored.rows, 1);
    EXPECT_EQ(stored.text, "SUMMER\nIN LISBON");
    EXPECT_EQ(stored.colorName, "text_color_wood");
    EXPECT_EQ(stored.styleIndex, 2) << "DancingScript-Bold is the third style";
    EXPECT_NEAR(stored.opacity, 0.6, 0.02);

    const auto all = events();
    const json* started = firstEvent(all, "PROJECT_STARTED");
    ASSERT_TRUE(started);
    EXPECT_EQ(attribute(*started, "TYPE"), "EDIT");
    // The editor's save opens the post-save sheet, whose automatic save is no click: only the
    // sheet's own save button would send "SAVE_CLICKED".
    EXPECT_FALSE(firstEvent(all, "SAVE_CLICKED"));

    // The saved picture shows the wood texture, faded over the photo, inside the item's box.
    platform::graphics::ImagePtr album;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) album = d.image;
    ASSERT_TRUE(album);
    auto photoFile = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "coffee.png").string());
    auto woodFile = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "Text" / "text_color_wood.png").string());
    ASSERT_TRUE(photoFile && woodFile);
    // Brought to the album picture's size so that one pair of pixel coordinates names the same
    // spot in both pictures.
    auto photo =
        platform::graphics::ImageUtils::resize(photoFile.image, album->pixelWidth(), album->pixelHeight());
    // The darkest and brightest value of the swatch per channel. The starting values are reversed
    // so that the first pixel replaces both.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int y = 0; y < woodFile.image->pixelHeight(); ++y)
        for (int x = 0; x < woodFile.image->pixelWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], woodFile.image->pixelAt(x, y)[c]);
                hi[c] = std::max<int>(hi[c], woodFile.image->pixelAt(x, y)[c]);
            }
    auto before = json::parse(readAll(dir / "text-before-save-tree.json"));
    double canvas[4], box[4];
    ASSERT_TRUE(frameOf(before, "canvasContainer", canvas));
    ASSERT_TRUE(frameOf(before, "StyleTextView", box));
    // Album pixels per screen point, taken from the width and used for both axes. A canvas 300
    // points wide saved at 900 pixels gives 3.
    const double k = album->pixelWidth() / canvas[2];
    int changed = 0, wood = 0;
    // Half-point steps sample the box. When `k` is below 2 a pixel can be counted twice, but that
    // adds to both counters, so the share of wood still means something.
    for (double y = box[1]; y < box[1] + box[3]; y += 0.5)
        for (double x = box[0]; x < box[0] + box[2]; x += 0.5) {
            const int px = int((x - canvas[0]) * k), py = int((y - canvas[1]) * k);
            if (px < 0 || py < 0 || px >= album->pixelWidth() || py >= album->pixelHeight()) continue;
            const std::uint8_t *a = album->pixelAt(px, py), *p = photo->pixelAt(px, py);
            // A pixel whose largest channel difference is under 30 counts as bare photo, which
            // leaves out the gaps between letters and small resampling differences.
            if (std::max({std::abs(a[0] - p[0]), std::abs(a[1] - p[1]), std::abs(a[2] - p[2])}) < 30)
                continue;
            ++changed;
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
                // Undoes the blend saved = opacity * texture + (1 - opacity) * photo. At opacity
                // 0.6, texture 100 over photo 200 is saved as 140, and (140 - 80) / 0.6 gives 100
                // back. The division also enlarges errors, 15 levels becoming 25, hence the slack
                // around the swatch's range.
                const double unblended = (a[c] - (1 - stored.opacity) * p[c]) / stored.opacity;
                inside = inside && unblended > lo[c] - 25 && unblended < hi[c] + 25;
            }
            wood += inside;
        }
    EXPECT_GT(changed, 500) << "the text changed the picture inside its box";
    // Integer arithmetic: 501 changed samples need at least 401 of wood.
    EXPECT_GT(wood, changed * 8 / 10) << "and what it drew is the wood swatch";

    // Reopened: the item is back with its lines and its place (1 pt).
    auto reopened = json::parse(readAll(dir / "text-reopened-tree.json"));
    auto labels = labelsIn(dir / "text-reopened-tree.json");
    auto labelsBefore = labelsIn(dir / "text-before-save-tree.json");
    EXPECT_TRUE(labels.count("SUMMER IN") && labels.count("LISBON"));
    EXPECT_EQ(labelsBefore.count("SUMMER IN"), labels.count("SUMMER IN"));
    // ...faded as it was saved, not opaque.
    const json* fadedBefore = nodeWithId(before, "StyleTextView");
    const json* fadedAfter = nodeWithId(reopened, "StyleTextView");
    ASSERT_TRUE(fadedBefore && fadedAfter);
    EXPECT_NEAR(fadedBefore->value("alpha", -1.0), stored.opacity, 0.01);
    EXPECT_NEAR(fadedAfter->value("alpha", -1.0), stored.opacity, 0.01)
        << "the reopened item keeps its opacity";
    double a[4], b[4];
    ASSERT_TRUE(frameOf(before, "StyleTextView", a));
    ASSERT_TRUE(frameOf(reopened, "StyleTextView", b));
    // Centres are compared, not corners, so a box that reopens slightly wider about the same
    // middle still passes.
    EXPECT_NEAR(a[0] + a[2] / 2, b[0] + b[2] / 2, 1.0);
    EXPECT_NEAR(a[1] + a[3] / 2, b[1] + b[3] / 2, 1.0);
}

} // namespace e2e
