// The sticker walk: the chooser, a recoloured doodle and a packaged balloon, save, reopen.

#include "E2eSupport.h"

#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

namespace e2e {

namespace {

// The frames (window points) of every view of class `cls`, in tree order.
void framesOfClass(const json& node, const std::string& cls, std::vector<std::array<double, 4>>& out) {
    // A node without a visible entry counts as visible, and one without a class never matches. A
    // hidden view is left out, but its children are still searched.
    if (node.value("class", std::string()) == cls && node.value("visible", true)) {
        const auto& f = node["frame"];
        out.push_back({f.value("x", 0.0), f.value("y", 0.0), f.value("width", 0.0), f.value("height", 0.0)});
    }
    if (node.contains("children"))
        for (const auto& c : node["children"])
            framesOfClass(c, cls, out);
}

// Each visible ArtworksContainerView stands for one sticker, so the length of the result is the
// number of stickers on the canvas.
std::vector<std::array<double, 4>> stickerFrames(const fs::path& tree) {
    std::vector<std::array<double, 4>> out;
    framesOfClass(json::parse(readAll(tree)), "ArtworksContainerView", out);
    return out;
}

// One row of the ArtworkDTO table, with the members in the order of the query's columns so that
// the braces below fill them correctly.
struct StoredSticker {
    bool colorable = false;
    std::int64_t colorIndex = 0;
    double opacity = 0;
    std::string pattern, file;
};

// Reads the store directly after the app has ended. If it does not open, a failure is recorded and
// the list is empty, so the caller's check for two rows stops the test.
std::vector<StoredSticker> storedStickers(const fs::path& sandbox) {
    std::vector<StoredSticker> out;
    std::string error;
    auto db = platform::store::SqliteDatabase::open(
        (sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite").string(), &error);
    if (!db.isOpen()) {
        ADD_FAILURE() << "the store does not open: " << error;
        return out;
    }
    // IFNULL turns a missing name into an empty string. The query sets no order, so callers must
    // not rely on which row comes first.
    auto row = db.prepare("SELECT isColorable, colorIndex, opacity, IFNULL(strColorPatternImageName, ''), "
                          "IFNULL(stickerFileName, '') FROM ArtworkDTO");
    while (row.isValid() && row.step() == platform::store::SqliteStatement::Step::Row)
        out.push_back({row.columnInt64(0) != 0, row.columnInt64(1), row.columnDouble(2), row.columnText(3),
                       row.columnText(4)});
    return out;
}

} // namespace

TEST_F(E2eTest, StickersArePlacedRecolouredSavedAndReopenedAsTheyWere) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("stickers_edit_save_reopen.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The chooser: a tab per pack of the bundled catalogue, the packaged pack first, and the shop.
    auto picker = labelsIn(dir / "stk-picker-tree.json");
    for (const char* label : {"Birthday", "Party", "Doodles", "Travel", "btnShop", "artwork0", "tabToolBar"})
        EXPECT_TRUE(picker.count(label)) << label;
    EXPECT_FALSE(picker.count("viewOffline"));
    EXPECT_TRUE(labelsIn(dir / "stk-panel-tree.json").count("sldrOpacity"));

    // Two stickers on the canvas before Save and after reopening, at the same places.
    auto before = stickerFrames(dir / "stk-before-save-tree.json");
    auto reopened = stickerFrames(dir / "stk-reopened-tree.json");
    // Both counts are asserted because the frames are indexed further down, and because the
    // matching loop would pass with nothing to compare.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(reopened.size(), 2u);
    // Holds x, y, width and height in window points; the album and screenshot checks below both
    // convert from it.
    double canvas[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "stk-before-save-tree.json")), "canvasContainer", canvas));
    auto centreOf = [](const std::array<double, 4>& f) {
        return std::pair{f[0] + f[2] / 2, f[1] + f[3] / 2};
    };
    // The order of the views may differ after reopening, so each sticker looks for any partner
    // whose centre is less than 2 points away on both axes. A shift from 100 to 101.5 passes, one
    // to 102 does not.
    for (const auto& f : before) {
        bool found = false;
        for (const auto& g : reopened)
            found |= std::abs(centreOf(f).first - centreOf(g).first) < 2 &&
                     std::abs(centreOf(f).second - centreOf(g).second) < 2;
        EXPECT_TRUE(found) << "a sticker moved on reopening";
    }

    // The store: two rows, the doodle colourable with its swatch and faded, each with its picture.
    auto rows = storedStickers(sandbox);
    ASSERT_EQ(rows.size(), 2u);
    // The flag decides which row is which. If both rows or neither were colourable, one of the two
    // checks on the flag below would fail.
    const auto& doodle = rows[0].colorable ? rows[0] : rows[1];
    const auto& balloon = rows[0].colorable ? rows[1] : rows[0];
    EXPECT_TRUE(doodle.colorable);
    EXPECT_FALSE(balloon.colorable);
    EXPECT_FALSE(doodle.pattern.empty());
    EXPECT_NE(doodle.colorIndex, 1);
    // The doodle was faded in the walk, so its opacity has to lie strictly between these limits,
    // while the untouched balloon stays at 1.
    EXPECT_GT(doodle.opacity, 0.4);
    EXPECT_LT(doodle.opacity, 0.8);
    EXPECT_NEAR(balloon.opacity, 1.0, 1e-6);
    // The stored name is relative to the sandbox's Documents folder.
    for (const auto& s : rows)
        EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((sandbox / "Documents" / s.file).string()))
            << s.file;

    // The saved picture shows both stickers: the balloon's red at its centre, the recoloured
    // doodle changing the photo under its centre.
    platform::graphics::ImagePtr album, original;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) album = d.image;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        const auto name = e.path().filename().string();
        // The length is tested first so that substr(36) stays within the name. What follows the
        // first 36 characters has to be exactly the suffix, which makes a matching name 49
        // characters long.
        if (name.size() > 36 && name.substr(36) == "_original.png")
            if (auto d = platform::graphics::ImageCodec::decodeFile(e.path().string())) original = d.image;
    }
    ASSERT_TRUE(album && original);
    // Album pixels per window point. With an album picture 1125 pixels wide and a canvas 375
    // points wide k is 3, so a centre at x = 200 on a canvas starting at x = 20 falls on pixel
    // (200 - 20) * 3 = 540.
    const double k = album->pixelWidth() / canvas[2];
    auto albumAt = [&](std::pair<double, double> p) {
        return album->pixelAt(int((p.first - canvas[0]) * k), int((p.second - canvas[1]) * k));
    };
    // The balloon was placed second; the doodle is the larger, pinched one.
    const auto& balloonFrame = before[0][2] < before[1][2] ? before[0] : before[1];
    const auto& doodleFrame = before[0][2] < before[1][2] ? before[1] : before[0];
    auto red = albumAt(centreOf(balloonFrame));
    // Index 2 is red and index 1 is green, as the bytes are stored blue first.
    EXPECT_GT(red[2], 180);
    EXPECT_LT(red[1], 110);
    // The original is brought to the album's size so that the same x and y name the same spot in
    // both pictures.
    auto fromOriginal =
        platform::graphics::ImageUtils::resize(original, album->pixelWidth(), album->pixelHeight());
    const auto c = centreOf(doodleFrame);
    const int x = int((c.first - canvas[0]) * k), y = int((c.second - canvas[1]) * k);
    const std::uint8_t *p = album->pixelAt(x, y), *q = fromOriginal->pixelAt(x, y);
    // Adds up the differences of the three colour channels: 15 in each gives 45 and passes, 13 in
    // each gives 39 and does not.
    EXPECT_GT(std::abs(int(p[0]) - int(q[0])) + std::abs(int(p[1]) - int(q[1])) +
                  std::abs(int(p[2]) - int(q[2])),
              40);

    // The reopened canvas looks as it did before Save.
    auto a = platform::graphics::ImageCodec::decodeFile((dir / "stk-before-save.png").string());
    auto b = platform::graphics::ImageCodec::decodeFile((dir / "stk-reopened.png").string());
    ASSERT_TRUE(a && b);
    // Screenshots have two pixels per point. The start moves in by 2 pixels and the size shrinks
    // by 4, which keeps the canvas's edges out of the comparison: a canvas at x = 0 and 375 points
    // wide is compared from pixel 2 up to 747.
    const int x0 = int(canvas[0] * 2) + 2, y0 = int(canvas[1] * 2) + 2;
    const int w = std::min(int(canvas[2] * 2) - 4, a.image->pixelWidth() - x0), h = int(canvas[3] * 2) - 4;
    double sum = 0;
    long n = 0;
    // Every second pixel in both directions is enough for an average, at a quarter of the work.
    for (int yy = y0; yy < y0 + h; yy += 2)
        for (int xx = x0; xx < x0 + w; xx += 2) {
            const std::uint8_t *u = a.image->pixelAt(xx, yy), *v = b.image->pixelAt(xx, yy);
            for (int ch = 0; ch < 3; ++ch)
                sum += std::abs(int(u[ch]) - int(v[ch]));
            // Counts channels, not pixels, so the limit below is a mean difference of 3 levels out
            // of 255 per channel. Small rendering differences pass, but a sticker that is missing
            // or has changed over a large area raises the mean.
            n += 3;
        }
    EXPECT_LE(sum / double(n), 3.0);

    const auto all = events();
    const json* started = firstEvent(all, "PROJECT_STARTED");
    // The event has to exist before its attribute is read through the pointer.
    ASSERT_TRUE(started);
    EXPECT_EQ(attribute(*started, "TYPE"), "EDIT");
}

} // namespace e2e
