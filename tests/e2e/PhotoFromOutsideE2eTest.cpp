// A photo opened from outside the app, in a real window on a private X server: leaving the
// editor it opened in comes back to the home screen, as it does for a photo picked from the
// library.

#include "E2eSupport.h"

namespace e2e {

TEST_F(E2eTest, APhotoFromOutsideOpensTheEditorAndLeavingItReturnsHome) {
    platform_test::XvfbServer x(160);
    if (!x.start()) GTEST_SKIP() << "no Xvfb on this machine";
    const fs::path photo = dir / "photos" / "from outside.jpg";
    fs::create_directories(photo.parent_path());
    fs::copy_file(fs::path(TINTORA_SAMPLE_PHOTOS_DIR) / "rocket.jpg", photo);
    const std::string url = "file://" + (dir / "photos").string() + "/from%20outside.jpg";

    auto r = runApp({"--sandbox", sandbox.string(), "--script",
                     script("photo_from_outside.script", "PHOTO_URL", url).string(), photo.string()},
                    x.display());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "argument-editor-tree.json").count("TNEditingViewController"));
    // Home, not the blank start screen under it.
    EXPECT_TRUE(labelsIn(dir / "back-home-tree.json").count("tintoraGrid"));
    EXPECT_TRUE(labelsIn(dir / "saved-home-tree.json").count("tintoraGrid"));
}

} // namespace e2e
