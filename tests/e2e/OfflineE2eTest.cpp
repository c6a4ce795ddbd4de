// The app without a network and with a cloud photo: the double-exposure strip's later rows
// show the overlays the app carries and a row it does not carry answers with the
// no-connection banner once the machine goes offline; home shows its inspiration pictures;
// a cloud-only sample photo picked for a collage reaches the layouts with its picture.

#include "E2eSupport.h"

#include <array>

namespace e2e {

namespace {

// Mean colour (B, G, R) of the square of side `side` points at (x, y) points of a 2x shot.
std::array<double, 3> meanIn(const Shot& s, double x, double y, double side) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int py = int(y * 2); py < int((y + side) * 2); py += 2)
        for (int px = int(x * 2); px < int((x + side) * 2); px += 2, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += s.img->pixelAt(px, py)[c];
    for (auto& v : sum)
        v /= std::max(n, 1);
    return sum;
}

// Mean colour (B, G, R) of a whole picture file.
std::array<double, 3> meanOf(const fs::path& file) {
    auto d = platform::graphics::ImageCodec::decodeFile(file.string());
    std::array<double, 3> sum{};
    if (!d) return sum;
    const auto& img = d.image;
    int n = 0;
    for (int y = 0; y < img->pixelHeight(); y += 4)
        for (int x = 0; x < img->pixelWidth(); x += 4, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += img->pixelAt(x, y)[c];
    for (auto& v : sum)
        v /= std::max(n, 1);
    return sum;
}

double farthest(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Frames of every view with that identifier, in tree order.
void framesOf(const json& node, const std::string& identifier, std::vector<std::array<double, 4>>& out) {
    if (node.value("accessibilityIdentifier", std::string()) == identifier && node.contains("frame")) {
        const auto& f = node["frame"];
        out.push_back({f.value("x", 0.0), f.value("y", 0.0), f.value("width", 0.0), f.value("height", 0.0)});
    }
    if (node.contains("children"))
        for (const auto& c : node["children"])
            framesOf(c, identifier, out);
}

} // namespace

TEST_F(E2eTest, OfflineTheOverlayStripShowsCarriedOverlaysAndTheBannerForTheRest) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("offline_overlays_and_alert.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // Rows 2 to 4 (remote rows) show their overlays, not the placeholder.
    const auto tree = json::parse(readAll(dir / "offline-strip-tree.json"));
    Shot strip(dir / "offline-strip.png");
    ASSERT_TRUE(strip.img);
    const fs::path overlays = fs::path(TINTORA_SAMPLE_PHOTOS_DIR).parent_path() / "effects" / "overlays";
    for (int row : {2, 3, 4}) {
        SCOPED_TRACE(row);
        double f[4];
        ASSERT_TRUE(frameOf(tree, "overlayCell" + std::to_string(row), f));
        const auto shown = meanIn(strip, f[0] + 12, f[1] + 12, f[2] - 24);
        const auto expected = meanOf(overlays / ("image_" + std::to_string(row) + ".jpg"));
        EXPECT_LT(farthest(shown, expected), 40) << "the cell shows its overlay";
    }
    // A row the app does not carry: offline, a tap brings the no-connection banner.
    EXPECT_TRUE(showsText(json::parse(readAll(dir / "offline-alert-tree.json")), "No Internet Connection"));
}

TEST_F(E2eTest, OfflineHomeShowsTheInspirationPictures) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("offline_home_inspirations.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::array<double, 4>> tiles;
    framesOf(json::parse(readAll(dir / "offline-inspired-tree.json")), "thumbImage", tiles);
    ASSERT_GE(tiles.size(), 2u);
    Shot home(dir / "offline-inspired.png");
    ASSERT_TRUE(home.img);
    const fs::path pictures = fs::path(TINTORA_SAMPLE_PHOTOS_DIR).parent_path() / "content" / "inspiration";
    const char* files[] = {"red-umbrella.jpg", "double-forest.jpg"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        const auto& t = tiles[std::size_t(i)];
        const double inset = t[2] / 6;
        const auto shown = meanIn(home, t[0] + inset, t[1] + inset, t[2] - 2 * inset);
        const auto expected = meanOf(pictures / files[i]);
        EXPECT_LT(farthest(shown, expected), 40);
    }
    // The umbrella's red shows in its tile.
    int red = 0;
    const auto& u = tiles[0];
    for (int y = int(u[1] * 2); y < int((u[1] + u[3]) * 2); y += 2)
        for (int x = int(u[0] * 2); x < int((u[0] + u[2]) * 2); x += 2) {
            const auto* p = home.img->pixelAt(x, y);
            red += p[2] > 150 && p[1] < 60 && p[0] < 60;
        }
    EXPECT_GT(red, 50);
}

TEST_F(E2eTest, ACloudSamplePhotoPickedForACollageShowsItsPicture) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("collage_cloud_sample.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the picker the cloud photo is listed with its thumbnail (the lighthouse's dusk sky).
    EXPECT_TRUE(labelsIn(dir / "cloud-picker-tree.json").count("lighthouse.jpg"));
    Shot picker(dir / "cloud-picker.png");
    ASSERT_TRUE(picker.img);
    double cell[4];
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "cloud-picker-tree.json")), "lighthouse.jpg", cell));
    const fs::path cloud = fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "Cloud" / "lighthouse.jpg";
    EXPECT_LT(farthest(meanIn(picker, cell[0] + 8, cell[1] + 8, cell[2] - 16), meanOf(cloud)), 40);

    // After Done the photo came down into the library, and the layouts show it: the sky's
    // orange and the lighthouse's red stripes in the layout strip.
    const fs::path library = sandbox / "PhotoLibrary";
    EXPECT_TRUE(fs::exists(library / "lighthouse.jpg"));
    EXPECT_FALSE(fs::exists(library / "lighthouse.jpg.cloud.json"));
    Shot collage(dir / "cloud-collage.png");
    ASSERT_TRUE(collage.img);
    int dusk = 0;
    for (int y = 0; y < collage.img->pixelHeight() / 3; y += 2)
        for (int x = 0; x < collage.img->pixelWidth(); x += 2) {
            const auto* p = collage.img->pixelAt(x, y);
            dusk += std::abs(p[2] - 0xf6) < 20 && std::abs(p[1] - 0xa2) < 30 && std::abs(p[0] - 0x5a) < 30;
        }
    EXPECT_GT(dusk, 200);
}

} // namespace e2e
