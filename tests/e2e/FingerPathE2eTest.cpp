// What a finger does through the real event path, where calling the controllers directly
// would pass: the selected text item's delete cross answers a tap although the canvas under
// it listens for taps, and the selective-colour loupe shows while a stroke is painted.

#include "E2eSupport.h"

#include <functional>

namespace e2e {
namespace {

// Whether the dumped tree has a visible view carrying `identifier`.
bool showsView(const fs::path& tree, const std::string& identifier) {
    auto j = json::parse(readAll(tree), nullptr, false);
    if (j.is_discarded()) return false;
    std::function<bool(const json&)> find = [&](const json& n) {
        if (n.value("accessibilityIdentifier", std::string()) == identifier && n.value("visible", false))
            return true;
        for (const auto& c : n["children"])
            if (find(c)) return true;
        return false;
    };
    return find(j);
}

class FingerPath : public E2eTest {};

TEST_F(FingerPath, TheTextItemsCrossDeletesItWithARealTap) {
    auto run = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                       script("proof_text_cross.script").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto added = labelsIn(dir / "text-added-tree.json");
    ASSERT_TRUE(added.count("HELLO"));
    ASSERT_TRUE(showsView(dir / "text-added-tree.json", "btnCross"));
    const auto after = labelsIn(dir / "text-deleted-tree.json");
    EXPECT_FALSE(after.count("HELLO")) << "the item is still there after a tap on its cross";
    EXPECT_FALSE(showsView(dir / "text-deleted-tree.json", "btnCross"));
}

TEST_F(FingerPath, SelectiveColourShowsTheLoupeWhilePainting) {
    auto run = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("proof_loupe.script").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(showsView(dir / "painting-tree.json", "holder"));
    // Bringing the loupe to the front moved it and nothing else: the banner is there once.
    const std::string tree = readAll(dir / "painting-tree.json");
    std::size_t banners = 0;
    for (auto at = tree.find("\"bannerAdView\""); at != std::string::npos;
         at = tree.find("\"bannerAdView\"", at + 1))
        ++banners;
    EXPECT_EQ(banners, 1u);
    // The loupe is parked at the top left of the canvas, a magnified copy of the photo with
    // the brush ring: not the editor's plain dark background.
    Shot shot(dir / "painting-with-loupe.png");
    ASSERT_TRUE(shot.img);
    const double s = shot.img->pixelWidth() / 375.0;
    int bright = 0;
    for (int y = int(80 * s); y < int(170 * s); y += 4)
        for (int x = int(15 * s); x < int(105 * s); x += 4) {
            const std::uint8_t* p = shot.img->pixelAt(x, y);
            if (p[0] + p[1] + p[2] > 3 * 120) ++bright;
        }
    EXPECT_GT(bright, 50) << "no loupe at the top left of the canvas";
}

} // namespace
} // namespace e2e
