// The desktop's Pictures folder as the photo library: with XDG_PICTURES_DIR naming a folder of
// photos, the picker lists them (its subfolder's too), a saved picture lands in the folder's
// Tintora album, and nothing else in the folder changes; the sandbox gets no sample library.

#include "E2eSupport.h"

namespace e2e {

TEST_F(E2eTest, PicturesFolderIsTheLibraryAndTakesOnlyTheSavedPicture) {
    pictures = dir / "Pictures";
    fs::create_directories(pictures / "Holidays");
    fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "coffee.png", pictures / "my-coffee.png");
    fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "rocket.jpg",
                  pictures / "Holidays" / "launch-day.jpg");
    const auto before = tintora::testing::snapshotFiles(pictures);

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("pictures_folder_save.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    const auto listed = labelsIn(dir / "picker-tree.json");
    EXPECT_TRUE(listed.count("my-coffee.png"));
    EXPECT_TRUE(listed.count("launch-day.jpg"));
    EXPECT_FALSE(listed.count("astronaut.png")) << "the sample library was listed";

    // What the folder held is unchanged; the one new file is the saved picture, in Tintora/.
    auto after = tintora::testing::snapshotFiles(pictures);
    std::vector<std::string> added;
    for (const auto& [name, print] : after) {
        auto was = before.find(name);
        if (was == before.end())
            added.push_back(name);
        else
            EXPECT_EQ(print, was->second) << name << " changed";
    }
    for (const auto& [name, print] : before)
        EXPECT_TRUE(after.count(name)) << name << " went missing";
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(fs::path(added[0]).parent_path(), "Tintora");
    auto saved = platform::graphics::ImageCodec::decodeFile((pictures / added[0]).string());
    ASSERT_TRUE(saved) << saved.error;
    // The picked photo's picture: coffee.png's 3 : 2 (the export is scaled to its own size).
    EXPECT_NEAR(double(saved.image->pixelWidth()) / saved.image->pixelHeight(), 1.5, 0.01);
    EXPECT_FALSE(fs::exists(sandbox / "PhotoLibrary"));
}

} // namespace e2e
