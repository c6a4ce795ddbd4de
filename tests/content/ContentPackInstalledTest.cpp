// The pack-installed broadcast on the wire: the name and user-info keys the content
// screens and the download centre agree on, read into the typed payload and written
// back from it.

#include "content/ContentPackInstalled.h"

#include <gtest/gtest.h>

#include <vector>

namespace tintora {
namespace {

namespace fnd = platform::foundation;

TEST(ContentPackInstalledTest, TheWireFormReadsIntoThePayloadAndBack) {
    std::vector<ContentPackInstalled> heard;
    auto token =
        ContentPackInstalled::observe([&](const ContentPackInstalled& pack) { heard.push_back(pack); });
    std::vector<fnd::Dictionary> raw;
    auto rawToken = fnd::NotificationCenter::defaultCenter().addObserver(
        "vrnContentDownloadCompletionNotification", nullptr,
        [&](const fnd::Notification& n) { raw.push_back(n.userInfo); });

    // A poster that knows only the dictionary: the catalogue item plus the kind's key.
    fnd::NotificationCenter::defaultCenter().post(
        "vrnContentDownloadCompletionNotification", nullptr,
        {{"layoutFolder", fnd::Value("Grid")}, {"title", fnd::Value("Grids")}, {"price", fnd::Value(0)}});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].layoutFolder, "Grid");
    EXPECT_EQ(heard[0].title, "Grids");
    EXPECT_EQ(heard[0].filterGroupName, std::nullopt);
    EXPECT_EQ(heard[0].packName, std::nullopt);
    EXPECT_EQ(heard[0].item.at("price").toInt(), 0);

    // The typed post keeps the item's other fields and writes each kind's key.
    auto filter = ContentPackInstalled::filterPack("Autumn");
    filter.title = "Autumn tones";
    filter.item = {{"price", fnd::Value(2)}};
    ContentPackInstalled::post(filter);
    ContentPackInstalled::post(ContentPackInstalled::fontPack("Sans"));
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[1], (fnd::Dictionary{{"filterGroupName", fnd::Value("Autumn")},
                                       {"title", fnd::Value("Autumn tones")},
                                       {"price", fnd::Value(2)}}));
    EXPECT_EQ(raw[2], (fnd::Dictionary{{"packName", fnd::Value("Sans")}}));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].packName, "Sans");
}

} // namespace
} // namespace tintora
