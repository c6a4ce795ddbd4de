// The whole app as a user meets it: the built executable, a fresh sandbox, the bundled
// database snapshot and the sample photo library, driven by the walk scripts in scripts/.

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/PersonOutline.h"

namespace {

using namespace e2e;

TEST_F(E2eTest, FreshLaunchReachesTheHomeScreen) {
    auto r = runApp(
        {"--headless", "--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Every font the screens ask for ships with the app: none falls back to the system font.
    EXPECT_EQ(r.err.find("the system font stands in"), std::string::npos) << r.err;
    auto labels = labelsIn(dir / "home-tree.json");
    EXPECT_TRUE(labels.count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
    auto all = events();
    EXPECT_TRUE(firstEvent(all, "APP_LAUNCHED"));
}

TEST_F(E2eTest, HomeToSelectiveColourEditorThroughEitherCropButton) {
    // Done goes through the new-project ad, which the walk closes.
    const std::pair<const char*, const char*> ways[] = {
        {"skipAction", "skipAction"},
        {"btnDonePressed", "btnDonePressed\nwait 2\ntap-label btnClosePressed"}};
    for (const auto& [cropButton, steps] : ways) {
        SCOPED_TRACE(cropButton);
        fs::remove_all(sandbox);
        auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                         script("home_to_selective_colour.script", "skipAction", steps).string()});
        ASSERT_EQ(r.status, 0) << r.err;

        auto all = events();
        std::vector<std::string> order;
        for (const char* name :
             {"NEW_PROJECT_CLICKED", "PICKER_SCREEN", "PHOTO_SELECTED", "PROJECT_STARTED"}) {
            const json* e = firstEvent(all, name);
            ASSERT_TRUE(e) << name << " missing";
            EXPECT_EQ(attribute(*e, "TYPE"), "TINTORA") << name;
        }
        EXPECT_EQ(attribute(*firstEvent(all, "PROJECT_STARTED"), "NEW"), "YES");
        // The picked photo became a project on disk.
        bool original = false;
        for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator();
             ++it)
            if (it->path().filename().string().find("_original.png") != std::string::npos) original = true;
        EXPECT_TRUE(original);
        EXPECT_TRUE(labelsIn(dir / "editor-tree.json").count("TNEditingViewController"));
        auto shot = platform::graphics::ImageCodec::decodeFile((dir / "editor.png").string());
        ASSERT_TRUE(shot) << shot.error;
        EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
        // With the person model the editor opens with the astronaut in colour and the rest grey.
        if (!fs::exists(PERSON_MODEL_FILE)) {
            std::cout
                << "[ SKIPPED  ] person-in-colour check: no person model in the build (run scripts/setup)\n";
            continue;
        }
        double canvas[4] = {0, 0, 0, 0};
        ASSERT_TRUE(frameOf(json::parse(readAll(dir / "editor-tree.json")), "canvasView", canvas));
        Shot editor(dir / "editor.png");
        const double inside = meanSaturationByOutline(editor, canvas, 512, true);
        const double outside = meanSaturationByOutline(editor, canvas, 512, false);
        std::cout << "saturation inside the traced person " << inside << ", outside " << outside << "\n";
        EXPECT_GT(inside, 60);
        EXPECT_LT(outside, 8);
    }
}

// Colour measures on a phone screenshot (2 pixels a point), over the editor's canvas.
TEST_F(E2eTest, SelectiveColourEditSaveAndReopen) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("selective_colour_edit_save_reopen.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Shot opened(dir / "editor-opened.png"), greyed(dir / "editor-grey-stroke.png"),
        undone(dir / "editor-undone.png"), recoloured(dir / "editor-recoloured.png"),
        reopened(dir / "editor-reopened.png");
    for (const Shot* s : {&opened, &greyed, &undone, &recoloured, &reopened})
        ASSERT_TRUE(s->img);

    // Opened from the automatic mask: the subject (the orange suit) in colour, the photo's
    // left border (a flag, red and blue in the photo) grey.
    const double canvasTop = 160, canvasBottom = 505, panelTop = 400;
    EXPECT_GT(
        countInCanvas(canvasTop, canvasBottom, [&](int x, int y) { return opened.saturation(x, y) > 80; }),
        500);
    int borderColoured = 0;
    for (int y = 330; y < 600; y += 4)
        for (int x = 24; x < 60; x += 2)
            borderColoured += opened.saturation(x, y) > 24;
    EXPECT_LT(borderColoured, 20);

    // The grey stroke took colour away; undo brought every pixel back.
    EXPECT_GT(countInCanvas(
                  canvasTop, canvasBottom,
                  [&](int x, int y) { return opened.saturation(x, y) > 40 && greyed.saturation(x, y) < 12; }),
              40);
    EXPECT_LT(countInCanvas(canvasTop, canvasBottom,
                            [&](int x, int y) { return undone.difference(opened, x, y) > 8; }),
              20);
    // The recolour stroke put colour where there was grey, above the open panel.
    EXPECT_GT(countInCanvas(
                  canvasTop, panelTop,
                  [&](int x, int y) { return recoloured.saturation(x, y) > undone.saturation(x, y) + 40; }),
              40);
    // Reopened from the gallery, the editor shows the edited state. The photo rests lower
    // than while the recolour panel was open (it slides up above the panel), so the rows are
    // matched through the canvas's two positions.
    double liftedFrame[4] = {}, restingFrame[4] = {};
    ASSERT_TRUE(
        frameOf(json::parse(readAll(dir / "editor-recoloured-tree.json")), "canvasView", liftedFrame));
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "reopened-tree.json")), "canvasView", restingFrame));
    const int shift = int(std::lround((restingFrame[1] - liftedFrame[1]) * 2));
    const double liftedTop = std::max(canvasTop - shift / 2.0, liftedFrame[1]);
    auto movedApart = [&](int x, int y) {
        if (y + shift < 0 || y + shift >= reopened.img->pixelHeight()) return true;
        const std::uint8_t *a = reopened.img->pixelAt(x, y + shift), *b = recoloured.img->pixelAt(x, y);
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) > 24;
    };
    EXPECT_LT(countInCanvas(liftedTop, panelTop, movedApart),
              countInCanvas(liftedTop, panelTop, [](int, int) { return true; }) / 20);
    EXPECT_TRUE(labelsIn(dir / "reopened-tree.json").count("TNEditingViewController"));

    // The project's four image files, the thumbnail half the project image's side.
    std::map<std::string, fs::path> files;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        for (const char* kind : {"_original.png", "_thumb.png", "_project.png", "_edited.png"})
            if (name.size() > 40 && name.substr(36) == kind) files[kind] = e.path();
    }
    ASSERT_EQ(files.size(), 4u);
    auto project = platform::graphics::ImageCodec::decodeFile(files["_project.png"].string());
    auto thumb = platform::graphics::ImageCodec::decodeFile(files["_thumb.png"].string());
    ASSERT_TRUE(project && thumb);
    EXPECT_EQ(thumb.image->pixelWidth() * 2, project.image->pixelWidth());

    // The post-save sheet's automatic save put the picture into the album; the detail
    // screen's save of the same, unchanged picture adds no copy but still succeeds and records
    // its placement.
    int inAlbum = 0;
    for (const auto& e : fs::directory_iterator(sandbox / "PhotoLibrary" / "Tintora"))
        inAlbum += platform::graphics::ImageCodec::decodeFile(e.path().string()) ? 1 : 0;
    EXPECT_EQ(inAlbum, 1);
    auto all = events();
    const json* saved = firstEvent(all, "PHOTO_SAVED");
    ASSERT_TRUE(saved);
    EXPECT_EQ(attribute(*saved, "PLACEMENT"), "SHARE_MENU");
    EXPECT_EQ(attribute(*saved, "TYPE"), "TINTORA");
    EXPECT_TRUE(firstEvent(all, "SAVED_PROJECT_CLICKED"));
}

// Two projects saved, the store then overwritten with garbage: the relaunched app says so
// on its first screen and names where the damaged file was kept; nothing is lost.
TEST_F(E2eTest, ADamagedStoreIsReportedOnTheFirstScreenAndKeptAsideWithTheImagesUntouched) {
    for (int i = 0; i < 2; ++i) {
        auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                         script("home_to_selective_colour.script").string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const fs::path documents = sandbox / "Documents";
    const auto images = tintora::testing::snapshotFiles(documents);
    int originals = 0;
    for (const auto& [name, print] : images)
        originals += name.find("_original.png") != std::string::npos;
    ASSERT_EQ(originals, 2);

    const fs::path store = sandbox / "Library" / "Application Support" / "CoreDataModels.sqlite";
    ASSERT_TRUE(fs::exists(store));
    std::string garbage = "not a store any more ";
    for (int i = 0; i < 3000; ++i)
        garbage += char('A' + i % 26);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << garbage;

    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("damaged_store_relaunch.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    fs::path kept;
    for (const auto& e : fs::directory_iterator(store.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("CoreDataModels.sqlite.damaged-", 0) == 0 && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            kept = e.path();
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(readAll(kept), garbage);
    auto labels = labelsIn(dir / "damaged-store-tree.json");
    EXPECT_TRUE(labels.count("Your saved projects could not be read."));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const std::string& l) {
        return l.find(kept.string()) != std::string::npos;
    }));
    EXPECT_EQ(tintora::testing::snapshotFiles(documents), images);
}

TEST_F(E2eTest, PhotoEditorShowsThePickedPhotoThroughItsChain) {
    auto r = runApp({"--headless", "--sandbox", sandbox.string(), "--script",
                     script("photo_editor_open.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "editor-tree.json").count("gpuImageView"));

    // The editor's chain view shows the photo, aspect-fit, as it is (identity table, every
    // tool at its default): its area of the screenshot matches the photo at that size.
    double frame[4] = {0, 0, 0, 0};
    ASSERT_TRUE(frameOf(json::parse(readAll(dir / "editor-tree.json")), "gpuImageView", frame));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "editor.png").string());
    auto photo = platform::graphics::ImageCodec::decodeFile(
        (fs::path(TINTORA_RESOURCES_DIR) / "SamplePhotos" / "astronaut.png").string());
    ASSERT_TRUE(shot && photo);
    const double scale = 2; // the phone profile's screen scale
    const double fit = std::min(frame[2] / photo.image->size().width, frame[3] / photo.image->size().height);
    const int w = int(std::lround(photo.image->size().width * fit * scale));
    const int h = int(std::lround(photo.image->size().height * fit * scale));
    const int x0 = int(std::lround((frame[0] + (frame[2] - w / scale) / 2) * scale));
    const int y0 = int(std::lround((frame[1] + (frame[3] - h / scale) / 2) * scale));
    ASSERT_GT(w, 100);
    ASSERT_LE(x0 + w, shot.image->pixelWidth());
    ASSERT_LE(y0 + h, shot.image->pixelHeight());
    auto expected = platform::graphics::ImageUtils::resize(photo.image, w, h);
    double sum = 0;
    long n = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const std::uint8_t* a = shot.image->pixelAt(x0 + x, y0 + y);
            const std::uint8_t* b = expected->pixelAt(x, y);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(a[k]) - int(b[k]));
            n += 3;
        }
    EXPECT_LE(sum / n, 2.0);

    // Back on the home screen; the project is in the store and was announced.
    EXPECT_TRUE(labelsIn(dir / "back-tree.json").count("photoEditGrid"));
    std::string guid;
    for (const auto& e : fs::directory_iterator(sandbox / "Documents")) {
        auto name = e.path().filename().string();
        if (name.size() > 36 && name.substr(36) == "_original.png") guid = name.substr(0, 36);
    }
    ASSERT_FALSE(guid.empty());
    std::string store;
    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator();
         ++it) {
        const auto name = it->path().filename().string();
        if (name.find("CoreDataModels") != std::string::npos) store += readAll(it->path());
    }
    EXPECT_NE(store.find(guid), std::string::npos);
    const auto all = events();
    const json* started = firstEvent(all, "PROJECT_STARTED");
    ASSERT_TRUE(started);
    EXPECT_EQ(attribute(*started, "TYPE"), "EDIT");
}

// The real window host on a private X server reaches the same home screen (its displays
// apart from the host tests' ones, which may run at the same time).
TEST_F(E2eTest, WindowOnAVirtualDisplayReachesTheHomeScreen) {
    platform_test::XvfbServer x(150);
    if (!x.start()) GTEST_SKIP() << "no Xvfb on this machine";
    auto r = runApp({"--sandbox", sandbox.string(), "--script", script("launch_to_home.script").string()},
                    x.display());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(labelsIn(dir / "home-tree.json").count("tintoraGrid"));
    auto shot = platform::graphics::ImageCodec::decodeFile((dir / "home.png").string());
    ASSERT_TRUE(shot) << shot.error;
    EXPECT_GT(platform_test::distinctColours(shot.image, 5), 8);
}

} // namespace
