// The content catalogue as a user meets it from the sticker chooser: a filter pack fetched
// from a local HTTPS content host, its progress and downloaded mark, and its folder on disk.

#include "tests/e2e/E2eSupport.h"
#include "tests/support/PackServer.h"
#include "tests/support/ZipFixtures.h"

namespace {

using namespace e2e;

// Whether the view `child` inside the first view `cell` is shown.
bool catalogueShows(const json& node, const std::string& cell, const std::string& child,
                    bool inside = false) {
    const std::string id = node.value("accessibilityIdentifier", std::string());
    if (inside && id == child) return !node.value("hidden", true);
    const bool in = inside || id == cell;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (catalogueShows(c, cell, child, in)) return true;
    return false;
}

TEST_F(E2eTest, CatalogueDownloadsAFilterPackFromTheChoosersShop) {
    const fs::path serverFolder = dir / "server";
    fs::create_directories(serverFolder / "contents" / "filters" / "packs");
    ASSERT_TRUE(zip_fixture::write(
        serverFolder / "contents" / "filters" / "packs" / "Autumn.zip",
        {zip_fixture::folder("Autumn/"),
         zip_fixture::file("Autumn/Autumn.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                  "</dict></plist>")}));
    test_support::PackServer server(serverFolder);
    auto db = json::parse(readAll(fs::path(TINTORA_RESOURCES_DIR) / "RealtimeDatabase.json"));
    for (auto& [key, value] : db["BaseURL"].items())
        value = server.url("/contents/" + key + "/");
    const fs::path snapshot = dir / "database.json";
    std::ofstream(snapshot) << db.dump();
    const fs::path settings = dir / "settings.plist";
    std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>ContentHostAllowList</key><array><string>127.0.0.1</string></array>"
                               "<key>ContentServerCAFile</key><string>"
                            << test_support::PackServer::caFile().string() << "</string></dict></plist>\n";

    auto r =
        runApp({"--headless", "--sandbox", sandbox.string(), "--database", snapshot.string(), "--settings",
                settings.string(), "--script", script("catalogue_download.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    auto catalogue = labelsIn(dir / "cat-catalogue-tree.json");
    for (const char* label : {"storeCollectionView", "Fonts", "Filters", "Autumn", "Film Noir", "btnGet"})
        EXPECT_TRUE(catalogue.count(label)) << label;
    // The pack was fetched and unpacked into its kind's folder, and its row shows the mark.
    int served = 0;
    for (const auto& request : server.log())
        served += request.path == "/contents/filters/packs/Autumn.zip" && request.status == 200;
    EXPECT_EQ(served, 1);
    EXPECT_TRUE(fs::is_regular_file(sandbox / "Documents" / "Filters" / "Autumn" / "Autumn.plist"));
    const auto before = json::parse(readAll(dir / "cat-catalogue-tree.json"));
    const auto after = json::parse(readAll(dir / "cat-downloaded-tree.json"));
    EXPECT_TRUE(catalogueShows(before, "Autumn", "btnGet"));
    EXPECT_FALSE(catalogueShows(before, "Autumn", "imageViewDownloaded"));
    EXPECT_TRUE(catalogueShows(after, "Autumn", "imageViewDownloaded"));
    EXPECT_FALSE(catalogueShows(after, "Autumn", "btnGet"));
    EXPECT_FALSE(catalogueShows(after, "Autumn", "progressView"));
    // The other filter pack was left alone.
    EXPECT_TRUE(catalogueShows(after, "Film Noir", "btnGet"));
    EXPECT_TRUE(platform::graphics::ImageCodec::decodeFile((dir / "cat-downloaded.png").string()));
}

} // namespace
