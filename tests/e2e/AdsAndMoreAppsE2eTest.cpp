// Ads and the maker's apps in the whole app: the new-project and back-to-menu interstitials
// (two in a run, then none), the editor's banner above its bottom bar, the post-save sheet's
// list of the maker's apps and the store's product sheet it opens, with the click event and
// the campaign token that leave the app.

#include "tests/e2e/E2eSupport.h"

namespace {

using namespace e2e;

std::vector<json> outwardLines(const fs::path& sandbox) {
    std::vector<json> out;
    std::istringstream lines(readAll(sandbox / "Library" / "Logs" / "outward.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto e = json::parse(line, nullptr, false);
        if (!e.is_discarded()) out.push_back(e);
    }
    return out;
}

TEST_F(E2eTest, AdsInTheEditorsAndTheMakersAppsOnThePostSaveSheet) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("ads_and_more_apps.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // Both interstitials were the ad screen, over everything.
    for (const char* tree : {"ad-new-project-tree.json", "ad-back-tree.json"}) {
        const auto labels = labelsIn(dir / tree);
        EXPECT_TRUE(labels.count("adScreen")) << tree;
        EXPECT_TRUE(labels.count("Test Ad: interstitial")) << tree;
    }

    // The banner sits right above the editor's bottom bar.
    const json editor = json::parse(readAll(dir / "editor-banner-tree.json"));
    double banner[4], bottomBar[4];
    ASSERT_TRUE(frameOf(editor, "bannerAdView", banner));
    ASSERT_TRUE(frameOf(editor, "BottomView", bottomBar));
    EXPECT_DOUBLE_EQ(banner[1] + banner[3], bottomBar[1]);
    EXPECT_DOUBLE_EQ(banner[3], 50);
    // The banner is drawn: the strip above the bottom bar is the banner's dark grey.
    Shot shot(dir / "editor-banner.png");
    ASSERT_TRUE(shot.img);
    const std::uint8_t* px = shot.img->pixelAt(20, int((banner[1] + banner[3] / 2) * 2));
    EXPECT_NEAR(px[0], 0x2A, 6);
    EXPECT_NEAR(px[1], 0x2A, 6);

    // The second project met no ad (two were shown this run): the editor opened after Done.
    EXPECT_TRUE(labelsIn(dir / "second-editor-tree.json").count("TNEditingViewController"));
    EXPECT_FALSE(labelsIn(dir / "second-editor-tree.json").count("adScreen"));

    // The post-save sheet lists the database's apps under "More Apps".
    const auto sheet = labelsIn(dir / "post-save-tree.json");
    for (const char* label : {"moreApps", "More Apps", "Photo Blend Studio", "Collage Box", "Text on Photo"})
        EXPECT_TRUE(sheet.count(label)) << label;

    // The first app opened the store's product sheet with the sheet's campaign token.
    const auto product = labelsIn(dir / "product-sheet-tree.json");
    EXPECT_TRUE(product.count("storeProductSheet"));
    EXPECT_TRUE(product.count("Photo Blend Studio"));
    bool sheetLogged = false;
    for (const auto& line : outwardLines(sandbox))
        if (line.value("kind", "") == "productSheet") {
            sheetLogged = true;
            EXPECT_EQ(line["parameters"].value("ct", ""), "TN%20Share%20Screen");
            EXPECT_EQ(line["parameters"].value("id", ""), "1000000002");
        }
    EXPECT_TRUE(sheetLogged);

    const auto all = events();
    const json* click = firstEvent(all, "CROSS_PROMOTION_CLICKED");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(attribute(*click, "PLACEMENT"), "Share Screen");
    EXPECT_EQ(attribute(*click, "APP"), "Photo Blend Studio");
    const json* report = firstEvent(all, "REMOTE_CONFIG");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(attribute(*report, "admob_fullscreen_project_started"), "1");
    EXPECT_NE(firstEvent(all, "RC_admob_fullscreen_edit_to_menu"), nullptr);
}

} // namespace
