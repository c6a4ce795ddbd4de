#include "app/AllProjectViewController.h"
#include "app/AllSideMenu.h"
#include "app/AllSideMenuPresenter.h"
#include "app/LaunchSequenceManager.h"
#include "device/DDManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/PickerMedia.h"
#include "routing/VRNAccessChecker.h"
#include "selectivecolor/TNEditingViewController.h"
#include "tests/app/RouterTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace tintora::routertest {
namespace {

using platform::photos::AuthorizationStatus;
using platform::photos::PhotoLibrary;

TEST(MediaPickerPresenter, ScalesTheLongerSideToExactly2048) {
    struct Case {
        int w, h;
        gfx::Orientation o;
        int outW, outH;
    } cases[] = {
        {4032, 3024, gfx::Orientation::Up, 2048, 1536},
        {3024, 4032, gfx::Orientation::Up, 1536, 2048},    // H = 2730, then floor(2048 * 2048 / 2730)
        {4032, 3024, gfx::Orientation::Right, 1536, 2048}, // stored sideways, shown portrait
        {1000, 1000, gfx::Orientation::Up, 2048, 2048},
        {640, 480, gfx::Orientation::Up, 2048, 1536}, // small photos are enlarged
        {3000, 30, gfx::Orientation::Up, 2048, 20},   // as thin as a photo may be
        {30, 3000, gfx::Orientation::Up, 20, 2048},
    };
    for (const auto& c : cases) {
        auto out = MediaPickerPresenter::scaledImage(plainPhoto(c.w, c.h, false, c.o), 2048);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelHeight(), c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(out->orientation(), gfx::Orientation::Up);
        EXPECT_EQ(out->scale(), 1.0);
    }
    EXPECT_FALSE(MediaPickerPresenter::scaledImage(nullptr, 2048));
    // Thinner, a photo would show as a sliver (one pixel of 30000 x 2, squeezed out of shape):
    // it is unusable, as an unreadable one is.
    for (auto [w, h] : {std::pair{30000, 2}, {2, 30000}, {3100, 30}})
        EXPECT_FALSE(MediaPickerPresenter::scaledImage(plainPhoto(w, h), 2048)) << w << "x" << h;
}

// Hears the presenter's result and whether an alert was already up when it came.
class RecordingPickerDelegate : public MediaPickerDelegate {
public:
    explicit RecordingPickerDelegate(ui::ViewControllerPtr over) : m_over(std::move(over)) {}
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override {
        results.push_back(media.size());
        ui::ViewController* host = m_over.get();
        while (host->parentViewController())
            host = host->parentViewController();
        alertAlreadyShown = alertAlreadyShown ||
                            std::dynamic_pointer_cast<ui::AlertController>(host->presentedViewController());
    }
    std::vector<std::size_t> results;
    bool alertAlreadyShown = false;

private:
    ui::ViewControllerPtr m_over;
};

class PickerPresenterFixture : public RouterFixture {};

// A damaged photo, one too thin to show (a 30000 x 2 strip either way, and 20100 x 200, past
// 100:1 by its own size though its reduced decode, 2233 x 22, is not) and one whose file is past
// the most a photo may take (a sparse 64 GiB file), picked alone.
TEST_F(PickerPresenterFixture, AnUnreadablePhotoGivesAnEmptyListThenTheAlert) {
    auto jpeg = jpegWithOrientation(plainPhoto(320, 240), 1);
    const auto whole = jpeg;
    jpeg.resize(jpeg.size() / 2);
    const struct {
        std::string name;
        std::vector<std::uint8_t> bytes;
        off_t sparseSize = 0; // the file made this long (without using the disk)
        const char* message = MediaPickerPresenter::kUnreadableMessage;
    } cases[] = {
        {"truncated.jpg", jpeg},
        {"wide.png", gfx::ImageCodec::pngData(plainPhoto(30000, 2))},
        {"tall.png", gfx::ImageCodec::pngData(plainPhoto(2, 30000))},
        {"long.png", gfx::ImageCodec::pngData(plainPhoto(20100, 200))},
        {"big.jpg", whole, off_t(64) << 30, MediaPickerPresenter::kTooLargeMessage},
    };
    for (const auto& [name, bytes, sparseSize, message] : cases) {
        SCOPED_TRACE(name);
        const auto library = h.sandbox() / ("UnreadableLibrary-" + name);
        writeFile(library / name, bytes);
        if (sparseSize > 0) {
            ASSERT_EQ(::truncate((library / name).c_str(), sparseSize), 0);
        }
        platform::photos::PhotoLibrary::shared().setRootPath(library);

        auto presenter = MediaPickerPresenter::create();
        auto delegate = std::make_shared<RecordingPickerDelegate>(home);
        presenter->delegate = delegate;
        presenter->mediaFilter = PickerMediaType::image;
        presenter->presentPickerOn(home);
        h.advance(1);
        auto screen = presenter->picker();
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->items().size(), 1u);
        screen->collectionViewDidSelectItemAtIndexPath(screen->gridView().get(), ui::IndexPath(0, 0));
        h.advance(2);

        EXPECT_EQ(delegate->results, std::vector<std::size_t>{0});
        EXPECT_FALSE(delegate->alertAlreadyShown) << "the list comes first";
        auto alert = alertOn(home);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), MediaPickerPresenter::kUnreadableTitle);
        EXPECT_EQ(alert->message(), message);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), "Ok");
        EXPECT_TRUE(home->view()->userInteractionEnabled);
        alert->dismissViewController(false, nullptr);
        h.advance(1);
    }
}

// Hears the picked photo itself.
class PictureDelegate : public MediaPickerDelegate {
public:
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override {
        picked = media.empty() ? nullptr : media.front()->getImage();
    }
    gfx::ImagePtr picked;
};

// A photo handed to the app as a file (no asset of the library) is prepared as the same file
// picked from the library is: the same picture to the pixel, whether it is reduced on the way
// in (a large photo turned upright by its EXIF orientation) or enlarged (a small one with
// transparent areas); the answer comes on a later turn of the main queue, not at once.
TEST_F(PickerPresenterFixture, AHandedPhotoFileIsPreparedAsThePickedPhotoIs) {
    const auto library = h.sandbox() / "HandedLibrary";
    writeFile(library / "large.jpg", jpegWithOrientation(plainPhoto(3000, 2000, true), 6));
    auto seeThrough = platform_test::withRect(plainPhoto(320, 200), 0, 0, 160, 100, {0, 0, 0, 0});
    writeFile(library / "small.png", gfx::ImageCodec::pngData(seeThrough));
    // As thin as a photo may be: read reduced, its shorter side rounded (20.48 to 20 pixels).
    writeFile(library / "thin.png", gfx::ImageCodec::pngData(plainPhoto(3000, 30)));
    platform::photos::PhotoLibrary::shared().setRootPath(library);
    const struct {
        const char* name;
        int w, h;
    } cases[] = {{"large.jpg", 1365, 2048}, {"small.png", 2048, 1280}, {"thin.png", 2048, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::ImagePtr handed;
        std::string error = "not yet";
        MediaPickerPresenter::preparePhotoFile(library / c.name,
                                               MediaPickerPresenter::kDefaultImageResizeSize,
                                               [&](const MediaPickerPresenter::PreparedPhotoFile& prepared) {
                                                   handed = prepared.image;
                                                   error = prepared.error;
                                               });
        EXPECT_EQ(error, "not yet");
        h.advance(2);
        ASSERT_TRUE(handed) << error;
        EXPECT_EQ(handed->pixelWidth(), c.w);
        EXPECT_EQ(handed->pixelHeight(), c.h);
        EXPECT_EQ(handed->orientation(), gfx::Orientation::Up);

        MediaPickerPresenter::resetRunForTesting(); // nothing kept from an earlier pick
        auto presenter = MediaPickerPresenter::create();
        auto delegate = std::make_shared<PictureDelegate>();
        presenter->delegate = delegate;
        presenter->mediaFilter = PickerMediaType::image;
        presenter->presentPickerOn(home);
        h.advance(1);
        auto screen = presenter->picker();
        ASSERT_TRUE(screen);
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < screen->items().size(); ++i)
            if (screen->items()[i]->originalFilename() == c.name) index = i;
        ASSERT_TRUE(index);
        screen->collectionViewDidSelectItemAtIndexPath(screen->gridView().get(),
                                                       ui::IndexPath::forItem(static_cast<int>(*index), 0));
        h.advance(2);
        ASSERT_TRUE(delegate->picked);
        EXPECT_EQ(delegate->picked->pixelWidth(), handed->pixelWidth());
        EXPECT_EQ(delegate->picked->pixelHeight(), handed->pixelHeight());
        EXPECT_TRUE(delegate->picked->pixels() == handed->pixels()) << "the same picture";
    }

    std::string error;
    writeFile(library / "broken.jpg", {0xFF, 0xD8, 0xFF, 0x00});
    EXPECT_FALSE(MediaPickerPresenter::preparedPhotoFile(library / "broken.jpg", 2048, &error));
    EXPECT_FALSE(error.empty());
    for (auto [w, h] : {std::pair{30000, 2}, {20100, 200}}) {
        writeFile(library / "wide.png", gfx::ImageCodec::pngData(plainPhoto(w, h)));
        EXPECT_FALSE(MediaPickerPresenter::preparedPhotoFile(library / "wide.png", 2048, &error)) << w;
        EXPECT_NE(error.find("too thin"), std::string::npos) << error;
    }
}

// A handed photo is checked and read on one opening of the file. Its name swapped for a pipe
// between the check and the reading (by the hook that runs there) is never opened: opened,
// the pipe would hold the worker until a writer came (here one comes and says nothing, so the
// reading fails instead of waiting for good). The photo read is the one checked.
TEST_F(PickerPresenterFixture, AHandedPhotoSwappedForAPipeAfterItsCheckIsStillThePhotoChecked) {
    const auto folder = h.sandbox() / "race";
    const auto file = folder / "race.jpg";
    writeFile(file, jpegWithOrientation(plainPhoto(300, 200), 1));
    std::thread writer;
    MediaPickerPresenter::setPhotoFileCheckedHookForTesting([&](const std::filesystem::path& checked) {
        std::filesystem::rename(checked, folder / "kept.jpg");
        ASSERT_EQ(::mkfifo(checked.c_str(), 0600), 0);
        writer = std::thread([checked] {
            const int fd = ::open(checked.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    });
    MediaPickerPresenter::PreparedPhotoFile result;
    result.error = "not yet";
    MediaPickerPresenter::preparePhotoFile(
        file, MediaPickerPresenter::kDefaultImageResizeSize,
        [&](const MediaPickerPresenter::PreparedPhotoFile& prepared) { result = prepared; });
    h.advance(2);
    MediaPickerPresenter::setPhotoFileCheckedHookForTesting({});
    // The writer waits for a reader while nobody opened the pipe: this one lets it go.
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer.joinable()) writer.join();
    if (reader >= 0) ::close(reader);
    ASSERT_TRUE(result.image) << result.error;
    EXPECT_FALSE(result.fileUnusable);
    EXPECT_EQ(result.image->pixelWidth(), 2048);
    EXPECT_EQ(result.image->pixelHeight(), 1365);
}

// A photo given on the command line (a file:// URL) opens in the selective-colour editor as
// that photo picked would: the editor's picture is the prepared one, reduced to 2048 pixels,
// and the editor sits above the projects.
TEST(PhotoFileRequest, AHandedPhotoOpensTheEditorOnThePreparedPicture) {
    testing::AppHarness h;
    h.launch();
    h.advance(15);
    platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(8) << 30);
    std::vector<std::pair<int, int>> masked; // the sizes the segmentation was asked at
    MaskGeneratorProvider::setFactory([&masked] {
        auto g = MaskGenerator::create();
        g->setSegmentation([&masked](const gfx::ImagePtr& image) {
            masked.emplace_back(image->pixelWidth(), image->pixelHeight());
            return platform_test::solidImage(image->pixelWidth(), image->pixelHeight(), {0, 0, 0});
        });
        return g;
    });
    const auto file = h.sandbox() / "handed" / "large.jpg";
    writeFile(file, jpegWithOrientation(plainPhoto(3000, 2000, true), 6));
    ui::Application::shared().deliverOpenURL("file://" + file.string());
    h.advance(3);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
    ASSERT_TRUE(nav);
    auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
    EXPECT_TRUE(editor) << "the selective-colour editor is open";
    // Above the projects, as a picked photo's editor is, so that leaving it comes back there.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->viewControllers()[1]->className(), "AllProjectViewController");
    EXPECT_EQ(masked, (std::vector<std::pair<int, int>>{{1365, 2048}}));
    MaskGeneratorProvider::setFactory({});
    platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
}

// A photo handed over at launch is read, and its mask worked out, while the launch overlay
// still plays: once the overlay lifts, only the editor's opening is left.
TEST(PhotoFileRequest, AHandedPhotoIsPreparedWhileTheLaunchOverlayPlays) {
    testing::AppHarness h;
    h.launch();
    platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(8) << 30);
    std::vector<std::pair<int, int>> masked;
    MaskGeneratorProvider::setFactory([&masked] {
        auto g = MaskGenerator::create();
        g->setSegmentation([&masked](const gfx::ImagePtr& image) {
            masked.emplace_back(image->pixelWidth(), image->pixelHeight());
            return platform_test::solidImage(image->pixelWidth(), image->pixelHeight(), {0, 0, 0});
        });
        return g;
    });
    const auto file = h.sandbox() / "handed" / "at-launch.jpg";
    writeFile(file, jpegWithOrientation(plainPhoto(3000, 2000, true), 1));
    ui::Application::shared().deliverOpenURL("file://" + file.string());
    h.advance(0.5);
    auto overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    ASSERT_TRUE(overlay && overlay->parentViewController()) << "the launch overlay still plays";
    EXPECT_EQ(masked, (std::vector<std::pair<int, int>>{{2048, 1365}})) << "the mask is under way already";
    h.advance(15);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController()));
    EXPECT_EQ(masked.size(), 1u) << "the mask made ahead is the editor's";
    MaskGeneratorProvider::setFactory({});
    platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
}

// A file handed to the app that is no photo to try (missing, or no photo by content or name)
// is named to the user with the reason, whether it came as a path or a URI; one named as a
// photo that does not decode is told as a picked photo that does not decode is.
TEST(PhotoFileRequest, AHandedFileThatCannotBeOpenedIsNamedWithTheReason) {
    testing::AppHarness h;
    h.launch();
    h.advance(15);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
    ASSERT_TRUE(nav);
    const auto folder = h.sandbox() / "handed";
    writeFile(folder / "notes.txt", std::vector<std::uint8_t>{'r', 'o', 'o', 't', ':', 'x', '\n'});
    writeFile(folder / "damaged.jpg", {0xFF, 0xD8, 0xFF, 0x00});
    // Sparse: 64 GiB that cost no disk.
    writeFile(folder / "big.jpg", jpegWithOrientation(plainPhoto(32, 32), 1));
    ASSERT_EQ(::truncate((folder / "big.jpg").c_str(), off_t(64) << 30), 0);
    struct Case {
        std::filesystem::path file;
        std::string title, message;
    };
    const Case cases[] = {
        {folder / "missing.jpg", MediaPickerPresenter::kFileUnusableTitle,
         "\u201c" + (folder / "missing.jpg").string() + "\u201d: there is no such file."},
        {folder / "notes.txt", MediaPickerPresenter::kFileUnusableTitle,
         "\u201c" + (folder / "notes.txt").string() +
             "\u201d: it is not a photo (JPEG, PNG, HEIC, AVIF, WebP or GIF)."},
        {folder / "damaged.jpg", MediaPickerPresenter::kUnreadableTitle,
         MediaPickerPresenter::kUnreadableMessage},
        {folder / "big.jpg", MediaPickerPresenter::kFileUnusableTitle,
         "\u201c" + (folder / "big.jpg").string() +
             "\u201d: it is larger than 256 MB, the most the app opens for a photo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        ui::Application::shared().deliverOpenURL(
            platform::foundation::URL::fileURLWithPath(c.file.string()).absoluteString());
        h.advance(2);
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(nav->viewControllers().size(), 2u) << "no editor opens";
        alert->dismissViewController(false);
        h.advance(1);
    }

    // A path of any length (a drop can carry one of 64,000 characters) is named by its file's
    // name and its folder's start: the alert lays out a few lines, not the whole path.
    const auto deep = folder / std::string(200, 'd') / std::string(64000, 'e') / "holiday.jpg";
    ui::Application::shared().deliverOpenURL(
        platform::foundation::URL::fileURLWithPath(deep.string()).absoluteString());
    h.advance(2);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), MediaPickerPresenter::kFileUnusableTitle);
    EXPECT_LT(alert->message().size(), 300u) << alert->message().substr(0, 300);
    EXPECT_EQ(alert->message().rfind("\u201c" + folder.string(), 0), 0u) << alert->message();
    EXPECT_NE(alert->message().find("\u2026/holiday.jpg\u201d: "), std::string::npos) << alert->message();
    alert->dismissViewController(false);
    h.advance(1);
}

// The app launched to its projects for a handed photo to open in the editor: room on the disk
// and a plain mask, both given back at the end.
struct HandedPhotoHome {
    testing::AppHarness h;
    std::shared_ptr<ui::NavigationController> nav;
    HandedPhotoHome() {
        h.launch();
        h.advance(15);
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(8) << 30);
        MaskGeneratorProvider::setFactory([] {
            auto g = MaskGenerator::create();
            g->setSegmentation([](const gfx::ImagePtr& image) {
                return platform_test::solidImage(image->pixelWidth(), image->pixelHeight(), {0, 0, 0});
            });
            return g;
        });
        nav = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
    }
    ~HandedPhotoHome() {
        MaskGeneratorProvider::setFactory({});
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
    }
};

// A screen presented over the projects keeps a handed photo's editor from opening under it,
// whether the photo came before the screen or while it showed; the photo opens once the projects
// are back on top, though a sheet or the side menu leaves without the projects appearing again.
// While the editor of an earlier photo is open, the photo waits until the user is back home,
// whatever the editor presented and took away meanwhile.
TEST(PhotoFileRequest, APhotoHandedWhileAScreenIsPresentedOverHomeOpensOnceHomeIsOnTopAgain) {
    using Style = ui::ModalPresentationStyle;
    struct Case {
        const char* name;
        Style style;
        bool handedFirst; // the photo is handed before the screen is presented
        bool sideMenu;    // the home screen's own side menu rather than a plain screen
    };
    const Case cases[] = {
        {"full screen, photo first", Style::FullScreen, true, false},
        {"full screen", Style::FullScreen, false, false},
        {"page sheet", Style::PageSheet, false, false},
        {"form sheet, photo first", Style::FormSheet, true, false},
        {"over full screen", Style::OverFullScreen, false, false},
        {"side menu", Style::Custom, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandedPhotoHome home;
        auto& h = home.h;
        auto nav = home.nav;
        ASSERT_TRUE(nav);
        auto projects = std::dynamic_pointer_cast<AllProjectViewController>(nav->topViewController());
        ASSERT_TRUE(projects);
        const auto file = h.sandbox() / "handed" / "small.jpg";
        writeFile(file, jpegWithOrientation(plainPhoto(600, 400, true), 1));
        const auto hand = [&] { ui::Application::shared().deliverOpenURL("file://" + file.string()); };
        if (c.handedFirst) hand();
        if (c.sideMenu) {
            projects->btnSideMenuPressed();
        } else {
            auto cover = ui::ViewController::create();
            cover->modalPresentationStyle = c.style;
            projects->presentViewController(cover, true);
        }
        h.advance(1);
        if (!c.handedFirst) hand();
        h.advance(3);
        EXPECT_EQ(nav->topViewController(), projects) << "nothing opens under the presented screen";
        ASSERT_TRUE(nav->presentedViewController());
        if (c.sideMenu)
            projects->sideMenuPresenter->menu.lock()->btnCrossPressed();
        else
            nav->dismissViewController(true);
        h.advance(3);
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_TRUE(std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController()))
            << "the selective-colour editor opens once the projects are on top again";

        // Over an open editor, a screen it presents and takes away opens nothing; back home does.
        auto editor = nav->topViewController();
        hand();
        h.advance(3);
        auto sheet = ui::ViewController::create();
        sheet->modalPresentationStyle = Style::PageSheet;
        editor->presentViewController(sheet, true);
        h.advance(1);
        nav->dismissViewController(true);
        h.advance(3);
        EXPECT_EQ(nav->topViewController(), editor) << "the photo waits while the editor is open";
        nav->popToViewController(projects, false);
        h.advance(3);
        auto second = nav->topViewController();
        EXPECT_TRUE(std::dynamic_pointer_cast<TNEditingViewController>(second) && second != editor)
            << "the photo opens once the user is back home";
    }
}

// A photo handed over while the alert for a file that could not be opened shows waits under the
// alert (which covers the projects without their disappearing) and opens once Ok takes it away.
TEST(PhotoFileRequest, APhotoHandedWhileTheFailureAlertShowsOpensOnceItIsGone) {
    HandedPhotoHome home;
    auto& h = home.h;
    auto nav = home.nav;
    ASSERT_TRUE(nav);
    auto projects = nav->topViewController();
    const auto folder = h.sandbox() / "handed";
    writeFile(folder / "passwd", std::vector<std::uint8_t>{'r', 'o', 'o', 't', ':', 'x', '\n'});
    writeFile(folder / "small.jpg", jpegWithOrientation(plainPhoto(600, 400, true), 1));
    ui::Application::shared().deliverOpenURL("file://" + (folder / "passwd").string());
    h.advance(2);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
    ASSERT_TRUE(alert);
    ui::Application::shared().deliverOpenURL("file://" + (folder / "small.jpg").string());
    h.advance(3);
    EXPECT_EQ(nav->topViewController(), projects) << "nothing opens under the alert";
    ASSERT_EQ(alert->actions().size(), 1u);
    alert->chooseAction(alert->actions().front());
    h.advance(3);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController()))
        << "the photo handed over opens once the alert is gone";
}

// A photo waiting under a screen over the projects is not lost to a file that is no photo handed
// after it: once the projects are back on top the file's alert shows, and the photo opens once Ok
// takes the alert away. A second photo handed after the first still replaces it.
TEST(PhotoFileRequest, AFileThatIsNoPhotoHandedAfterAPhotoDoesNotLoseIt) {
    for (const bool secondPhoto : {false, true}) {
        SCOPED_TRACE(secondPhoto ? "photo, photo" : "photo, no photo");
        HandedPhotoHome home;
        auto& h = home.h;
        auto nav = home.nav;
        ASSERT_TRUE(nav);
        auto projects = nav->topViewController();
        const auto folder = h.sandbox() / "handed";
        writeFile(folder / "passwd", std::vector<std::uint8_t>{'r', 'o', 'o', 't', ':', 'x', '\n'});
        writeFile(folder / "wide.jpg", jpegWithOrientation(plainPhoto(600, 400, true), 1));
        writeFile(folder / "tall.jpg", jpegWithOrientation(plainPhoto(400, 600, true), 1));
        auto cover = ui::ViewController::create();
        cover->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        projects->presentViewController(cover, true);
        h.advance(1);
        ui::Application::shared().deliverOpenURL("file://" + (folder / "wide.jpg").string());
        h.advance(3);
        ui::Application::shared().deliverOpenURL("file://" +
                                                 (folder / (secondPhoto ? "tall.jpg" : "passwd")).string());
        h.advance(3);
        nav->dismissViewController(true);
        h.advance(3);
        if (!secondPhoto) {
            auto alert = std::dynamic_pointer_cast<ui::AlertController>(nav->presentedViewController());
            ASSERT_TRUE(alert) << "the file that is no photo is told";
            EXPECT_EQ(nav->topViewController(), projects) << "nothing opens under the alert";
            ASSERT_EQ(alert->actions().size(), 1u);
            alert->chooseAction(alert->actions().front());
            h.advance(3);
        }
        EXPECT_FALSE(nav->presentedViewController());
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor) << "the photo opens";
        ASSERT_TRUE(editor->colorImage);
        EXPECT_EQ(editor->colorImage->pixelWidth() > editor->colorImage->pixelHeight(), !secondPhoto)
            << "the photo handed last opens";
        nav->popToViewController(projects, false);
        h.advance(3);
        EXPECT_EQ(nav->topViewController(), projects) << "and no other photo opens after it";
    }
}

// Copies are the app's own files: under a private umask the seeded sample photos, a video
// saved to the library and a picked video's copy keep no group or other bits, whatever the
// mode of the file they were copied from.
TEST(PickerMedia, UnderAPrivateUmaskCopiedPhotosAndVideosKeepNoGroupOrOtherBits) {
    namespace fs = std::filesystem;
    const mode_t saved = ::umask(077);
    {
        testing::AppHarness h;
        auto source = h.sandbox() / "in" / "clip.mp4";
        writeFile(source, std::vector<std::uint8_t>(4096, 7));
        fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        const fs::path library = PhotoLibrary::shared().rootPath(); // seeds the samples
        platform::photos::AccessSettings::shared().setPhotoStatus(AuthorizationStatus::Authorized);
        platform::photos::PhotosError error;
        ASSERT_TRUE(PhotoLibrary::shared().performChangesAndWait(
            [&] { platform::photos::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(source); },
            &error))
            << error.message;
        auto picked = PickerMedia::initWithVideoUrl(source, "ID-1");
        ASSERT_TRUE(picked && picked->temporaryFileUrl());

        int photos = 0, videos = 0;
        for (const auto& folder : {library, PickerMedia::getPickedVideoDirectory()})
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (!entry.is_regular_file()) continue;
                const auto mode = static_cast<unsigned>(entry.status().permissions());
                EXPECT_EQ(mode & 077u, 0u) << entry.path();
                (entry.path().extension() == ".mp4" ? videos : photos)++;
            }
        EXPECT_GT(photos, 0);
        EXPECT_EQ(videos, 2) << "the library's copy and the picked copy";
    }
    ::umask(saved);
}

TEST(PickerMedia, VideoCopiesHaveTheirOwnFilesAndGoWithTheirRecords) {
    testing::AppHarness h;
    auto source = h.sandbox() / "in" / "clip.mp4";
    // 2,600,000 bytes: the size text rounds down to whole megabytes.
    writeFile(source, std::vector<std::uint8_t>(2600000, 7));

    auto a = PickerMedia::initWithVideoUrl(source, "ID-1");
    auto b = PickerMedia::initWithVideoUrl(source, "ID-1");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->temporaryFileUrl() && b->temporaryFileUrl());
    EXPECT_NE(*a->temporaryFileUrl(), *b->temporaryFileUrl());
    EXPECT_EQ(a->temporaryFileUrl()->parent_path(), PickerMedia::getPickedVideoDirectory());
    EXPECT_EQ(a->temporaryFileUrl()->extension(), ".mp4");
    EXPECT_EQ(a->getMediaType(), PickerMediaType::video);
    EXPECT_EQ(a->getLocalIdentifier(), "ID-1");
    EXPECT_EQ(a->getMediaMemory(), "2 MB");

    auto fileA = *a->temporaryFileUrl();
    auto fileB = *b->temporaryFileUrl();
    a.reset();
    EXPECT_FALSE(std::filesystem::exists(fileA));
    EXPECT_TRUE(std::filesystem::exists(fileB)); // releasing one record leaves the other's copy

    // A missing source yields no record.
    EXPECT_FALSE(PickerMedia::initWithVideoUrl(h.sandbox() / "missing.mov"));

    // Leftovers of an earlier run go when the first presenter of the next run is made.
    MediaPickerPresenter::resetRunForTesting();
    auto presenter = MediaPickerPresenter::create();
    EXPECT_FALSE(std::filesystem::exists(fileB));
    auto image = PickerMedia::initWithImage(plainPhoto(8, 8));
    EXPECT_EQ(image->getMediaType(), PickerMediaType::image);
    EXPECT_FALSE(image->getLocalIdentifier());
    EXPECT_EQ(image->getMediaMemory(), "0 MB");
}

TEST(VRNAccessChecker, PhotoAccessAnswersAndLogLines) {
    struct Case {
        AuthorizationStatus status;
        AuthorizationStatus promptAnswer;
        bool granted, showSettings;
        std::vector<std::string> log;
    } cases[] = {
        {AuthorizationStatus::Authorized,
         AuthorizationStatus::Denied,
         true,
         false,
         {"PHAuthorizationStatusAuthorized"}},
        {AuthorizationStatus::Limited,
         AuthorizationStatus::Denied,
         true,
         false,
         {"PHAuthorizationStatusAuthorized"}},
        {AuthorizationStatus::Denied,
         AuthorizationStatus::Authorized,
         false,
         true,
         {"PHAuthorizationStatusDenied"}},
        {AuthorizationStatus::Restricted,
         AuthorizationStatus::Authorized,
         false,
         true,
         {"PHAuthorizationStatusRestricted"}},
        {AuthorizationStatus::NotDetermined,
         AuthorizationStatus::Authorized,
         true,
         false,
         {"PHAuthorizationStatusNotDetermined", "PHAuthorizationStatusAuthorized"}},
        {AuthorizationStatus::NotDetermined,
         AuthorizationStatus::Denied,
         false,
         false,
         {"PHAuthorizationStatusNotDetermined", "PHAuthorizationStatusDenied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.back());
        testing::AppHarness h;
        h.launch();
        PhotoLibrary::shared().setAuthorizationStatus(c.status);
        PhotoLibrary::shared().setPromptAnswer(c.promptAnswer);
        std::vector<std::string> lines;
        platform::foundation::log::setSink([&](platform::foundation::log::Level, const std::string& l) {
            if (l.rfind("PHAuthorizationStatus", 0) == 0) lines.push_back(l);
        });
        int calls = 0;
        bool granted = false, settings = false;
        VRNAccessChecker::checkPhotoAccessStatusWithCompletion([&](bool g, bool s) {
            ++calls;
            granted = g;
            settings = s;
        });
        h.settle();
        platform::foundation::log::setSink({});
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(settings, c.showSettings);
        EXPECT_EQ(lines, c.log);
    }
}

TEST(VRNAccessChecker, SettingsAlertsOpenTheSettingsPageOnlyWhenItCan) {
    testing::AppHarness h;
    h.launch();
    auto screen = ui::make<NamedScreen>("screen");
    h.window().setRootViewController(screen);
    h.advance(1);
    VRNAccessChecker::showPhotoAccessSettingAlert(screen);
    EXPECT_FALSE(screen->presentedViewController()); // presented from the main queue
    h.advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Permission Denied!");
    EXPECT_NE(alert->message().find(
                  " does not have access to Photo Library. Open Settings and enable access. Thank you."),
              std::string::npos);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[1]->title(), "Settings");
    alert->chooseAction(alert->actions()[1]);
    h.advance(1);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty()); // no settings page to open

    ui::Application::shared().registerInstalledScheme("app-settings");
    VRNAccessChecker::showNotEnoughStorageSettingAlert("Not enough storage",
                                                       "You can manage your storage in settings.", nullptr);
    h.advance(1);
    auto storage = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->title(), "Not enough storage");
    ASSERT_EQ(storage->actions().size(), 2u);
    EXPECT_EQ(storage->actions()[0]->title(), "Done");
    storage->chooseAction(storage->actions()[1]);
    h.advance(1);
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(ui::Application::shared().openedURLs()[0], "app-settings:");
}

} // namespace
} // namespace tintora::routertest
