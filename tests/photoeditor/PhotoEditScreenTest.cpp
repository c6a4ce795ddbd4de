// The photo editor screen in the headless app: canvas taps and pinches, the filter panel
// against a local HTTPS content server, restoring a project, the final 2048 render with
// stickers and text, the background save, and the text entry's limits.

#include "photoeditor/PhotoEditSaving.h"
#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/VRNFilterManager.h"

#include "content/VRNArtWorkViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/filters/FilterContext.h"
#include "platform/gpu/GlName.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "projects/screens/SaveRouter.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "routing/RoutingInfo.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/FilterReference.h"
#include "tests/support/LocalServer.h"
#include "tests/support/PhotoEditReference.h"
#include "tests/support/RecordingRouter.h"
#include "tests/support/StoreFaults.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/platform/TestImages.h"
#include "text/StyleController.h"
#include "text/TextInputViewController.h"
#include "vrnkit/VRNInternetConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace tintora {
namespace {

using platform::graphics::ImagePtr;
using platform::ui::Point;
using platform::ui::Rect;

ImagePtr photoEditLook(int category, int filter) {
    char name[16];
    std::snprintf(name, sizeof name, "lookup%02d", filter);
    auto path = platform::foundation::Bundle::main().pathForResource(
        name, "png", "content/filters/" + std::to_string(category));
    auto decoded = platform::graphics::ImageCodec::decodeFile(path);
    return decoded ? decoded.image : nullptr;
}

std::vector<std::uint8_t> photoEditPng(const ImagePtr& image) {
    return platform::graphics::ImageCodec::pngData(image);
}

class PhotoEditScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe = platform::gl::GLContext::create();
        if (!probe) GTEST_SKIP() << "no OpenGL ES context on this machine";
        harness = std::make_unique<testing::AppHarness>();
    }
    void TearDown() override {
        if (editor) ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        editor.reset();
        project.reset();
        if (server) server->stop();
        harness.reset();
        probe.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
    }

    // A local HTTPS content server whose "mainBase" serves filters/<c>/lookupNN.png from
    // the packaged looks; `answer` may replace an answer by path.
    void startContentServer() {
        const auto& certs = test_support::TestCertificates::shared();
        ASSERT_TRUE(certs.ok);
        server = std::make_unique<test_support::LocalServer>(
            std::make_unique<httplib::SSLServer>(certs.serverCert.c_str(), certs.serverKey.c_str()));
        server->server().Get(R"(/assets/filters/(\d+)/lookup(\d+)\.png)", [this](const httplib::Request& req,
                                                                                 httplib::Response& res) {
            const int c = std::stoi(req.matches[1]), f = std::stoi(req.matches[2]);
            {
                std::lock_guard lock(mutex);
                ++requests[req.path];
                if (auto it = overrides.find(req.path); it != overrides.end()) {
                    res.status = it->second.first;
                    res.set_content(std::string(it->second.second.begin(), it->second.second.end()),
                                    "image/png");
                    return;
                }
            }
            auto bytes = photoEditPng(photoEditLook(c, f));
            res.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
        });
        server->start();
        mainBase = server->url("/assets/", "https");
        platform::services::BuildSettings::shared().setValue(
            platform::services::BuildSettings::kContentHostAllowList,
            platform::foundation::Array{platform::foundation::Value(std::string("127.0.0.1"))});
        harness->database().setNode("BaseURL", platform::foundation::Value(platform::foundation::Dictionary{
                                                   {"mainBase", platform::foundation::Value(mainBase)}}));
        platform::net::WebImageManager::shared().setTrustedCertificateAuthorityFile(certs.caFile);
    }

    void launch() {
        harness->launch();
        harness->settle();
        VRNFilterManager::sharedInstance().loadAllFilters();
    }

    // A new photo-edit project with `photo`, or the given stored one, on screen.
    void openEditor(const ImagePtr& photo) {
        project = std::dynamic_pointer_cast<PhotoEditorProject>(
            ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
        ASSERT_TRUE(project);
        project->setOriginalImage(photo);
        showEditor();
    }
    void showEditor() {
        harness->settle();
        editor = platform::ui::make<PhotoEditViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        editor->makeSaveRouter = [this] { return saveRouter; };
        editor->makeBackRouter = [this] { return backRouter; };
        harness->window().setRootViewController(editor);
        harness->window().makeKeyAndVisible();
        harness->advance(1.0);
        harness->window().layoutIfNeeded();
        harness->advance(0.5);
    }
    // Waits (bounded) for the local server's answers, moving the virtual clock.
    template <class F> bool waitFor(F&& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            std::this_thread::yield();
            harness->advance(0.01);
            harness->window().layoutIfNeeded();
        }
        return done();
    }
    int requestsFor(const std::string& path) {
        std::lock_guard lock(mutex);
        return requests[path];
    }
    std::shared_ptr<FilterCollectionViewCell> cell(int row) {
        return std::dynamic_pointer_cast<FilterCollectionViewCell>(
            editor->viewPhotoFilter->filterCollectionView->cellForItemAtIndexPath(
                platform::ui::IndexPath(0, row)));
    }
    void tapAt(Point window) {
        harness->window().injectTouch(1, platform::ui::TouchPhase::Began, window);
        harness->settle();
        harness->window().injectTouch(1, platform::ui::TouchPhase::Ended, window);
        harness->advance(0.6);
    }
    ImagePtr sticker(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> px(60 * 30 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = b;
            px[i + 1] = g;
            px[i + 2] = r;
            px[i + 3] = 255;
        }
        return platform::graphics::Image::create(60, 30, std::move(px));
    }

    std::shared_ptr<platform::gl::GLContext> probe;
    std::unique_ptr<testing::AppHarness> harness;
    std::unique_ptr<test_support::LocalServer> server;
    std::string mainBase;
    std::mutex mutex;
    std::map<std::string, int> requests;
    std::map<std::string, std::pair<int, std::vector<std::uint8_t>>> overrides;
    std::shared_ptr<PhotoEditorProject> project;
    std::shared_ptr<PhotoEditViewController> editor;
    std::shared_ptr<tintora::testing::RecordingRouter> saveRouter =
        std::make_shared<tintora::testing::RecordingRouter>();
    std::shared_ptr<tintora::testing::RecordingRouter> backRouter =
        std::make_shared<tintora::testing::RecordingRouter>();
};

// The launch (once its overlay lifted) built the look's program on the filter engine's
// thread: the editor's first frame builds none.
TEST_F(PhotoEditScreenTest, FirstOpenAfterTheLaunchWarmUpBuildsNoProgram) {
    launch();
    harness->advance(3.0); // the first launch video
    const auto builds = platform::gl::GLProgram::buildCount();
    openEditor(filterref::photoLike(240, 180));
    ASSERT_TRUE(editor->getCanvasView());
    EXPECT_EQ(platform::gl::GLProgram::buildCount(), builds);
}

TEST_F(PhotoEditScreenTest, TapsOnAStickerStayWithItAndAPinchOnThePhotoResizesIt) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    auto info = std::make_shared<VRNArtworkInfo>();
    info->imgArtwork = sticker(255, 0, 0);
    editor->selectedArtworkInfo(info);
    harness->advance(1.0);
    auto active =
        std::dynamic_pointer_cast<ArtworksContainerView>(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(active);
    ASSERT_TRUE(active->isSelectedStyle);
    auto canvas = editor->getCanvasView();
    const Point onSticker = canvas->convertPointTo(active->center(), nullptr);
    const Point beside = canvas->convertPointTo({20, 20}, nullptr);

    tapAt(onSticker);
    EXPECT_TRUE(active->isSelectedStyle); // the editor's bare-photo tap did not run
    tapAt(beside);
    EXPECT_FALSE(active->isSelectedStyle);

    // With the sticker active again, two fingers spreading on the photo scale it.
    ResizeableContainerView::setActiveContainerView(active);
    harness->settle();
    const double before = active->contentView->frame().width();
    const Point c =
        canvas->convertPointTo({canvas->bounds().width() / 2, canvas->bounds().height() / 2}, nullptr);
    auto& w = harness->window();
    w.injectTouches({{1, platform::ui::TouchPhase::Began, {c.x - 20, c.y}},
                     {2, platform::ui::TouchPhase::Began, {c.x + 20, c.y}}});
    for (int i = 1; i <= 10; ++i) {
        w.injectTouches({{1, platform::ui::TouchPhase::Moved, {c.x - 20 - 4.0 * i, c.y}},
                         {2, platform::ui::TouchPhase::Moved, {c.x + 20 + 4.0 * i, c.y}}});
        harness->settle();
    }
    w.injectTouches({{1, platform::ui::TouchPhase::Ended, {c.x - 60, c.y}},
                     {2, platform::ui::TouchPhase::Ended, {c.x + 60, c.y}}});
    harness->advance(0.5);
    EXPECT_GT(active->contentView->frame().width(), before * 1.5);
    EXPECT_EQ(canvas->transform(), editor->vrZoomableView->canvasActiveMinTransForm); // the photo stays
}

TEST_F(PhotoEditScreenTest, PreviewsComeFromTheServerOnceAndBadAnswersLeaveThePlaceholder) {
    startContentServer();
    launch();
    overrides["/assets/filters/0/lookup02.png"] = {500, {}};
    overrides["/assets/filters/0/lookup03.png"] = {
        200, photoEditPng(filterref::checkerboard(300, 300, 10, 0, 255))};
    openEditor(filterref::photoLike(240, 180));
    // Every cell stops spinning once its answer is in, good or bad.
    ASSERT_TRUE(waitFor([&] {
        for (int row : {1, 2, 3, 4})
            if (!cell(row) || !cell(row)->activityIndicator->isHidden()) return false;
        return true;
    }));
    harness->advance(0.5);
    // The preview is the look applied to the thumbnail base.
    auto base = VRNFilterManager::sharedInstance().imgOriginal();
    ASSERT_TRUE(base);
    auto expected = filterref::toImage(
        filterref::lookup(filterref::fromImage(base), filterref::fromImage(photoEditLook(0, 1))));
    EXPECT_LE(filterref::compare(cell(1)->imgView->image(), expected).maximum, 2);
    // A server error and an image that is no table leave the placeholder and record nothing.
    for (int row : {2, 3}) {
        EXPECT_FALSE(VRNFilterManager::sharedInstance().isImageDownloaded(row, 0)) << row;
    }
    // Tapping one of them while offline says so; online it is ignored.
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    const int alerts = vrnkit::VRNInternetConnection::sharedInstance().alertCount();
    editor->viewPhotoFilter->filterCollectionView->collectionViewDidSelectItemAtIndexPath(nullptr, {0, 2});
    EXPECT_EQ(vrnkit::VRNInternetConnection::sharedInstance().alertCount(), alerts + 1);
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
    EXPECT_EQ(project->filter->filterIndex, 0);

    // Showing the strip again asks the loader, which answers from its cache.
    const int before = requestsFor("/assets/filters/0/lookup01.png");
    EXPECT_EQ(before, 1);
    editor->viewPhotoFilter->filterCollectionView->reloadData();
    harness->advance(0.5);
    EXPECT_EQ(requestsFor("/assets/filters/0/lookup01.png"), before);
}

TEST_F(PhotoEditScreenTest, ATappedLookResetsTunesAndARestoredOneKeepsThemAndArrivesLate) {
    startContentServer();
    launch();
    openEditor(filterref::photoLike(240, 180));
    // A tapped look: tunes back to their defaults.
    project->getTune(TuneKindHue)->sliderValue = 20;
    project->getTune(TuneKindHue)->convertValueFromSliderValue();
    ASSERT_TRUE(waitFor([&] { return VRNFilterManager::sharedInstance().isImageDownloaded(1, 0); }));
    editor->viewPhotoFilter->filterCollectionView->collectionViewDidSelectItemAtIndexPath(nullptr, {0, 1});
    EXPECT_EQ(project->getTune(TuneKindHue)->sliderValue, 0);
    EXPECT_EQ(project->filter->filterIndex, 1);

    // A stored project with filter 3 of category 2 and Hue at 20, reopened in a run where
    // that look has not been fetched: identity first, then the look, the tunes kept.
    project->filter->filterIndex = 3;
    project->filter->categoryIndex = 2;
    project->getTune(TuneKindHue)->sliderValue = 20;
    project->save();
    editor.reset();
    harness->window().setRootViewController(nullptr);
    ResizeableContainerView::resetForTesting();
    VRNFilterManager::sharedInstance().loadAllFilters();
    platform::net::WebImageManager::shared().clearMemory();
    platform::net::WebImageManager::shared().clearDisk();
    {
        std::lock_guard lock(mutex);
        overrides["/assets/filters/2/lookup03.png"] = {503, {}};
    }
    showEditor();
    EXPECT_TRUE(editor->viewPhotoFilter->isRestoredLookPending());
    EXPECT_FLOAT_EQ(editor->peAllEditManager->filters().hueFilter->hue(), 36.0f);
    // While the look is missing a background save keeps the project's picture.
    const auto kept = project->projectImage();
    editor->beforeBackgroundSave();
    EXPECT_EQ(project->projectImage(), kept);
    // The look arrives (the server recovers; the loader is asked again).
    {
        std::lock_guard lock(mutex);
        overrides.erase("/assets/filters/2/lookup03.png");
    }
    editor->viewPhotoFilter->filterSelected(3, 2);
    ASSERT_TRUE(waitFor([&] { return !editor->viewPhotoFilter->isRestoredLookPending(); }));
    EXPECT_TRUE(VRNFilterManager::sharedInstance().isImageDownloaded(3, 2));
    EXPECT_EQ(project->getTune(TuneKindHue)->sliderValue, 20);
    EXPECT_EQ(editor->viewPhotoFilter->filterCollectionView->intCategory, 2);
    // The look reached the chain: the edited photo is the look on the photo.
    auto edited = editor->peAllEditManager->getEditedImage();
    ASSERT_TRUE(edited);
    auto photo = project->originalImage();
    PhotoEditParams chain;
    chain.setTuneValue(TuneKindHue, 36);
    auto reference = filterref::toImage(filterref::photoEditChain(
        filterref::fromImage(photo), filterref::fromImage(photoEditLook(2, 3)), chain));
    EXPECT_LE(filterref::compare(edited, reference).mean, 1.5);

    // A filter pack's download finishes (the catalogue reloads the categories): the last tab,
    // the new pack's, is pressed and its filters are shown.
    auto panel = editor->viewPhotoFilter;
    VRNFilterManager::sharedInstance().reloadCategories();
    harness->advance(1.0);
    const long last = long(panel->filterTabToolBar->toolInfo.size()) - 1;
    ASSERT_GT(last, 2);
    EXPECT_EQ(panel->filterTabToolBar->currentToolIndex(), last);
    EXPECT_EQ(panel->intCategory, last);
    EXPECT_EQ(panel->filterCollectionView->intCategory, last);
    EXPECT_EQ(panel->filterCollectionView->intNumberOfCell,
              VRNFilterManager::sharedInstance().getNumberOfFiltersOfCategory(int(last)));
}

// The edited photo shows the look of filter 3 of category 2 (the project's Hue of 36 kept).
bool photoEditShowsStoredLook(PhotoEditViewController& editor, PhotoEditorProject& project) {
    auto edited = editor.peAllEditManager->getEditedImage();
    if (!edited) return false;
    PhotoEditParams chain;
    chain.setTuneValue(TuneKindHue, 36);
    auto reference = filterref::toImage(filterref::photoEditChain(
        filterref::fromImage(project.originalImage()), filterref::fromImage(photoEditLook(2, 3)), chain));
    return filterref::compare(edited, reference).mean <= 1.5;
}

// A project whose look the content server does not give: Save never exports a picture
// without it in silence, and the look, however it comes, is applied to the stored choice.
TEST_F(PhotoEditScreenTest, SaveWithTheLookMissingAsksAndALateLookIsAppliedToTheStoredChoice) {
    startContentServer();
    launch();
    openEditor(filterref::photoLike(240, 180));
    project->filter->filterIndex = 3;
    project->filter->categoryIndex = 2;
    project->getTune(TuneKindHue)->sliderValue = 20;
    project->save();
    const auto documents = platform::foundation::Sandbox::documents();
    auto reopenWithTheLookUnreachable = [&] {
        editor.reset();
        harness->window().setRootViewController(nullptr);
        ResizeableContainerView::resetForTesting();
        VRNFilterManager::sharedInstance().loadAllFilters();
        platform::net::WebImageManager::shared().clearMemory();
        platform::net::WebImageManager::shared().clearDisk();
        {
            std::lock_guard lock(mutex);
            overrides["/assets/filters/2/lookup03.png"] = {503, {}};
        }
        showEditor();
        harness->advance(1.0);
    };
    auto pressSave = [&]() -> std::shared_ptr<platform::ui::AlertController> {
        editor->btnSavePressed();
        harness->advance(0.5);
        return std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    };
    auto choose = [&](const std::shared_ptr<platform::ui::AlertController>& alert, const std::string& title) {
        for (const auto& a : alert->actions())
            if (a->title() == title) {
                alert->chooseAction(a);
                harness->advance(0.5);
                return;
            }
        ADD_FAILURE() << "no action " << title;
    };

    // Cancel: nothing is exported and nothing written.
    reopenWithTheLookUnreachable();
    ASSERT_TRUE(editor->viewPhotoFilter->isRestoredLookPending());
    auto files = testing::snapshotFiles(documents);
    auto alert = pressSave();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), PhotoEditViewController::kMissingLookTitle);
    std::vector<std::string> titles;
    for (const auto& a : alert->actions())
        titles.push_back(a->title());
    EXPECT_EQ(titles, (std::vector<std::string>{PhotoEditViewController::kMissingLookRetry,
                                                PhotoEditViewController::kMissingLookSaveWithout, "Cancel"}));
    choose(alert, "Cancel");
    harness->settle();
    EXPECT_EQ(saveRouter->calls, 0);
    EXPECT_EQ(testing::snapshotFiles(documents), files);
    // Saving without the look is the user's choice: the picture as the screen shows it.
    choose(pressSave(), PhotoEditViewController::kMissingLookSaveWithout);
    EXPECT_EQ(saveRouter->calls, 1);
    ASSERT_TRUE(saveRouter->image);
    EXPECT_EQ(std::max(saveRouter->image->pixelWidth(), saveRouter->image->pixelHeight()), 2048)
        << "a new render, not the previous picture";

    // A category tab switched while the look is missing (the strip's highlight is then -1);
    // the server recovers and Try Again brings the look: applied to filter 3, then saved.
    reopenWithTheLookUnreachable();
    editor->viewPhotoFilter->categorySelectedManullay(0);
    harness->advance(1.0);
    EXPECT_EQ(editor->viewPhotoFilter->intFilter, -1);
    {
        std::lock_guard lock(mutex);
        overrides.erase("/assets/filters/2/lookup03.png");
    }
    choose(pressSave(), PhotoEditViewController::kMissingLookRetry);
    ASSERT_TRUE(waitFor([&] { return saveRouter->calls == 2; }));
    EXPECT_FALSE(editor->viewPhotoFilter->isRestoredLookPending());
    EXPECT_TRUE(photoEditShowsStoredLook(*editor, *project));

    // The look brought by the strip's preview ends the wait just as well.
    reopenWithTheLookUnreachable();
    ASSERT_TRUE(editor->viewPhotoFilter->isRestoredLookPending());
    editor->viewPhotoFilter->categorySelectedManullay(1);
    harness->advance(1.0);
    std::thread strip(
        [&] { editor->viewPhotoFilter->getThumbnailForFilterIndex(3, 2, photoEditLook(2, 3)); });
    strip.join();
    harness->advance(0.5);
    EXPECT_FALSE(editor->viewPhotoFilter->isRestoredLookPending());
    EXPECT_TRUE(photoEditShowsStoredLook(*editor, *project));
}

// A save the store refuses (a table another program dropped under the open store, or its
// write lock held elsewhere): the user is told, no sheet says "Saved", and no file of the
// project changes.
class PhotoEditStoreFaultTest : public PhotoEditScreenTest,
                                public ::testing::WithParamInterface<testing::StoreFault> {};
INSTANTIATE_TEST_SUITE_P(Faults, PhotoEditStoreFaultTest,
                         ::testing::Values(testing::StoreFault::TableDropped,
                                           testing::StoreFault::WriteLockHeld),
                         testing::storeFaultName);

TEST_P(PhotoEditStoreFaultTest, ASaveTheStoreRefusesSaysSoAndWritesNothing) {
    launch();
    openEditor(filterref::photoLike(240, 180));
    ASSERT_TRUE(project->save());
    harness->settle();
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = testing::snapshotFiles(documents);
    testing::AppliedStoreFault fault(GetParam(), "TuneDTO");
    editor->btnSavePressed();
    harness->advance(0.5);
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), PhotoEditViewController::kSaveFailedTitle);
    EXPECT_EQ(saveRouter->calls, 0);
    harness->settle();
    EXPECT_EQ(testing::snapshotFiles(documents), files);
}

// Every Save either saves or says why: a photo far narrower (or flatter) than the editor's
// chain can take (1 x 20000 is beyond the GPU's texture size) and a canvas with nothing laid
// out give no picture, and the user is told instead of the button doing nothing.
TEST_F(PhotoEditScreenTest, ASaveWhoseRenderGivesNoPictureSaysSo) {
    launch();
    auto saysNoPicture = [&] {
        auto alert =
            std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
        return alert && alert->title() == PhotoEditSaving::kRenderFailedTitle;
    };
    int saved = 0;
    for (const auto& [w, h] : {std::pair{1, 20000}, std::pair{20000, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        openEditor(filterref::photoLike(w, h));
        editor->btnSavePressed();
        harness->advance(0.5);
        if (saveRouter->calls > saved) {
            ++saved;
            ASSERT_TRUE(saveRouter->image) << "a sheet is shown only with a picture";
        } else {
            EXPECT_TRUE(saysNoPicture()) << "neither saved nor told why";
        }
    }

    openEditor(filterref::photoLike(240, 180));
    editor->getCanvasView()->setFrame(platform::ui::Rect(0, 0, 0, 0));
    editor->btnSavePressed();
    harness->advance(0.5);
    EXPECT_TRUE(saysNoPicture());
    EXPECT_EQ(saveRouter->calls, saved);
}

TEST_F(PhotoEditScreenTest, ReopeningRestoresTheLookWithoutRunningTheChainBeforeItsOneRun) {
    startContentServer();
    launch();
    openEditor(filterref::photoLike(240, 180));
    ASSERT_TRUE(waitFor([&] { return VRNFilterManager::sharedInstance().isImageDownloaded(2, 0); }));
    project->filter->filterIndex = 2;
    project->filter->categoryIndex = 0;
    project->save();
    editor.reset();
    harness->window().setRootViewController(nullptr);
    ResizeableContainerView::resetForTesting();
    harness->settle();

    editor = platform::ui::make<PhotoEditViewController>();
    editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
    editor->makeSaveRouter = [this] { return saveRouter; };
    editor->makeBackRouter = [this] { return backRouter; };
    harness->window().setRootViewController(editor);
    harness->window().makeKeyAndVisible();
    harness->advance(0.1);
    // Restored (the look is in the chain), but the chain has not run: its one run comes
    // 0.2 s after the screen appeared.
    EXPECT_FALSE(editor->viewPhotoFilter->isRestoredLookPending());
    EXPECT_EQ(project->filter->filterIndex, 2);
    auto view = editor->vrZoomableView->getGPUImageView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->shownFrameCount(), 0);
    harness->advance(0.2);
    EXPECT_EQ(view->shownFrameCount(), 1);
}

TEST_F(PhotoEditScreenTest, TheFinalRenderPlacesStickersAndTextAtTheirScreenPlaceOverTheEditedPhoto) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    auto canvas = editor->getCanvasView();
    const double k = 2048 / canvas->bounds().width();
    // A red sticker turned 90°, then a colourable one coloured blue, then a text.
    auto red = std::make_shared<VRNArtworkInfo>();
    red->imgArtwork = sticker(255, 0, 0);
    editor->selectedArtworkInfo(red);
    harness->advance(1.0); // the pop-in animation ends
    auto first =
        std::dynamic_pointer_cast<ArtworksContainerView>(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(first);
    first->setCenter({100, 100});
    first->flCurrentRotation = M_PI / 2;
    first->setTransform(platform::ui::AffineTransform::rotation(M_PI / 2));
    auto tinted = std::make_shared<VRNArtworkInfo>();
    tinted->imgArtwork = sticker(255, 255, 255);
    tinted->isColorable = true;
    editor->selectedArtworkInfo(tinted);
    harness->advance(1.0);
    auto second =
        std::dynamic_pointer_cast<ArtworksContainerView>(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(second && second != first);
    second->setCenter({260, 160});
    auto model = ArtworksController::sharedInstance().findArtworkModelByID(second->uniqueIdenfier);
    model->colorSelected = platform::ui::Color(0, 0, 1);
    second->changeArtworkColor(model->colorSelected);
    editor->btnNewTextPressedOnStylePanel();
    auto text =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(text);
    text->setCenter({200, 40});
    ResizeableContainerView::deselectAllContainerView();
    harness->advance(0.5);

    auto picture = editor->renderFinalPicture(false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 2048);
    EXPECT_EQ(picture->pixelHeight(), 1536);
    auto at = [&](double x, double y) { return picture->pixelAt(int(x * k), int(y * k)); };
    // The turned sticker stands on end on screen: red above and below its centre,
    // photo beside it at the sides of its unturned width.
    const auto content = first->contentView->frame().size;
    for (double dy : {-content.width / 2 + 3, content.width / 2 - 3}) {
        auto p = at(100, 100 + dy);
        EXPECT_GT(p[2], 240);
        EXPECT_LT(p[1], 15);
    }
    auto side = at(100 + content.width / 2 - 2, 100);
    EXPECT_FALSE(side[2] > 240 && side[1] < 15 && side[0] < 15);
    auto blue = at(260, 160);
    EXPECT_GT(blue[0], 240);
    EXPECT_LT(blue[2], 15);
    // The default text draws black glyphs in its box (more black there than the photo has);
    // outside the overlays the photo pixels are the chain's edited photo at the output size.
    auto edited =
        platform::graphics::ImageUtils::resize(editor->peAllEditManager->getEditedImage(), 2048, 1536);
    const auto box = text->contentView->frame();
    int black = 0, blackInPhoto = 0;
    for (double x = 200 - box.width() / 2; x < 200 + box.width() / 2; x += 1)
        for (double y = 40 - box.height() / 2; y < 40 + box.height() / 2; y += 1) {
            auto p = at(x, y);
            black += p[0] < 20 && p[1] < 20 && p[2] < 20;
            auto q = edited->pixelAt(int(x * k), int(y * k));
            blackInPhoto += q[0] < 20 && q[1] < 20 && q[2] < 20;
        }
    EXPECT_GT(black - blackInPhoto, 20);
    auto photoOnly = platform::graphics::ImageUtils::crop(picture, Rect(0, 1200, 2048, 300));
    auto expected = platform::graphics::ImageUtils::crop(edited, Rect(0, 1200, 2048, 300));
    EXPECT_LE(filterref::compare(photoOnly, expected).maximum, 3);
}

// The text panel follows the items: a tap on one (from another tool) brings the panel with
// its tools on and "Text" marked in the tool bar, a removed item hands the selection to the
// next one, and the last one gone leaves the tools off with no font chosen.
TEST_F(PhotoEditScreenTest, TappingAndRemovingTextItemsKeepsTheTextPanelInStep) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    auto panel = editor->viewTextPanel;
    auto canvas = editor->getCanvasView();
    auto& store = StyleController::sharedInstance();
    auto active = [] {
        return std::dynamic_pointer_cast<StyleContainerView>(
            ResizeableContainerView::getActiveContainerView());
    };
    auto expectTools = [&](bool on, const char* when) {
        for (platform::ui::ViewPtr v : std::initializer_list<platform::ui::ViewPtr>{
                 panel->viewColStyle, panel->colorCollectionView, panel->sliderOpacity, panel->btnKeyboard}) {
            EXPECT_DOUBLE_EQ(v->alpha(), on ? 1 : 0.5) << v->accessibilityIdentifier << " " << when;
            EXPECT_EQ(v->userInteractionEnabled, on) << v->accessibilityIdentifier << " " << when;
        }
    };
    auto selectedTools = [&] {
        std::vector<std::string> titles;
        for (const auto& item : editor->photoEditingToolBar->toolItems())
            if (item->isSelected() && item->infoTool) titles.push_back(item->infoTool->title);
        return titles;
    };
    auto tapOn = [&](const std::shared_ptr<StyleContainerView>& item) {
        tapAt(canvas->convertPointTo(item->center(), nullptr));
    };

    // The Text tool on a photo without text makes an item and opens the entry screen: "ALPHA".
    editor->manuallySelectToolOfTitle("Text", false);
    harness->advance(1.0);
    auto entry = std::dynamic_pointer_cast<TextInputViewController>(editor->presentedViewController());
    ASSERT_TRUE(entry);
    entry->textView->setText("ALPHA");
    entry->btnDonePressed();
    harness->advance(1.0);
    auto alpha = active();
    ASSERT_TRUE(alpha);
    alpha->setCenter({120, 150});
    editor->updateTextStyleOpacityValue(0.4);

    // 1. From the Filter tool a single tap on the item brings the text tools back.
    editor->manuallySelectToolOfTitle("Filter", false);
    harness->advance(1.0);
    expectTools(false, "under Filter");
    tapOn(alpha);
    EXPECT_TRUE(editor->isTextPanelActive());
    EXPECT_EQ(selectedTools(), std::vector<std::string>{"Text"});
    expectTools(true, "after a tap");
    EXPECT_EQ(panel->getSelectedStyleIdentifer(), alpha->uniqueIdenfier);
    EXPECT_FALSE(editor->vrZoomableView->scZoomableImgContainer->scrollEnabled);

    // 2. A new default item, left on the way to another tool, is dropped without selecting ALPHA.
    editor->btnNewTextPressedOnStylePanel();
    auto fresh = active();
    ASSERT_TRUE(fresh && fresh != alpha);
    editor->manuallySelectToolOfTitle("Filter", false);
    harness->advance(1.0);
    EXPECT_FALSE(store.findStyleInfoModelByID(fresh->uniqueIdenfier));
    EXPECT_FALSE(alpha->isSelectedStyle) << "another tool selects no text";
    expectTools(false, "after the tool switch");

    // 3. Removing the selected item selects the next one and shows it in the panel...
    tapOn(alpha);
    editor->btnNewTextPressedOnStylePanel();
    auto second = active();
    ASSERT_TRUE(second && second != alpha);
    editor->updateTextStyleOpacityValue(0.9);
    ASSERT_EQ(project->getStyles().size(), 2u);
    second->deleteResizableCV();
    harness->advance(0.5);
    EXPECT_EQ(active(), alpha);
    EXPECT_TRUE(alpha->isSelectedStyle);
    EXPECT_EQ(panel->getSelectedStyleIdentifer(), alpha->uniqueIdenfier);
    EXPECT_NEAR(panel->getCurrentOpacity(), 0.4, 1e-6);
    expectTools(true, "with ALPHA next");
    EXPECT_EQ(project->getStyles().size(), 1u);
    // ...and removing the last leaves the tools off and no font chosen.
    alpha->deleteResizableCV();
    harness->advance(0.5);
    EXPECT_EQ(store.count(), 0u);
    EXPECT_TRUE(project->getStyles().empty());
    expectTools(false, "with no item left");
    EXPECT_EQ(panel->getSelectedStyleIdentifer(), -1);
}

// A finished move, pinch or turn stores the whole of the container's state in the item.
TEST_F(PhotoEditScreenTest, AFinishedGestureCopiesTheContainersWholeStateIntoTheItem) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    editor->btnNewTextPressedOnStylePanel();
    auto item =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    ASSERT_TRUE(item && item->customDelegate());
    item->initialPoint = {11, 12};
    item->initialArg = 0.3;
    item->initialScale = 1.7;
    item->flMinimumScale = 0.2;
    item->isSelectedStyle = true;
    item->setTransform(platform::ui::AffineTransform::rotation(0.25));
    item->setCenter({130, 90});
    item->arg = 0.15;
    item->scale = 1.4;
    item->flCurrentRotation = 0.25;
    item->flTotalRotation = -6.0;
    item->customDelegate()->updateAffinityOfResizeableContainerView(*item);
    auto model = StyleController::sharedInstance().findStyleInfoModelByID(item->uniqueIdenfier);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->initialPoint, Point(11, 12));
    EXPECT_DOUBLE_EQ(model->initialArg, 0.3);
    EXPECT_DOUBLE_EQ(model->initialScale, 1.7);
    EXPECT_DOUBLE_EQ(model->flMinimumScale, 0.2);
    EXPECT_TRUE(model->isSelectedStyle);
    EXPECT_EQ(model->currentTransform, platform::ui::AffineTransform::rotation(0.25));
    EXPECT_EQ(model->currentCenter, Point(130, 90));
    EXPECT_DOUBLE_EQ(model->arg, 0.15);
    EXPECT_DOUBLE_EQ(model->scale, 1.4);
    EXPECT_DOUBLE_EQ(model->flCurrentRotation, 0.25);
    EXPECT_DOUBLE_EQ(model->flTotalRotation, -6.0);
}

TEST_F(PhotoEditScreenTest, BackgroundSaveStoresThePictureAQuarterThumbnailAndTheRecords) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    editor->beforeBackgroundSave();
    harness->settle();
    auto picture = project->projectImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 2048);
    // The thumbnail file holds the same picture at a quarter of its width and height in
    // points (2048 x 1536 -> 512 x 384), drawn at the screen's scale.
    ASSERT_TRUE(project->thumbImage());
    auto stored = platform::graphics::ImageCodec::decodeFile(project->thumbImagePath());
    ASSERT_TRUE(stored);
    const auto thumb = stored.image;
    const double screen = platform::ui::Screen::main().scale();
    EXPECT_EQ(thumb->pixelWidth(), int(std::lround(picture->size().width / 4 * screen)));
    EXPECT_EQ(thumb->pixelHeight(), int(std::lround(picture->size().height / 4 * screen)));
    const auto shrunk =
        platform::graphics::ImageUtils::resize(picture, thumb->pixelWidth(), thumb->pixelHeight());
    int differing = 0;
    for (int y = 0; y < thumb->pixelHeight(); y += 8)
        for (int x = 0; x < thumb->pixelWidth(); x += 8)
            for (int c = 0; c < 3; ++c)
                differing += std::abs(thumb->pixelAt(x, y)[c] - shrunk->pixelAt(x, y)[c]) > 12;
    EXPECT_LT(differing, 20) << "the thumbnail shows the saved picture";
    project->save();
    EXPECT_EQ(project->getCurveTunes().size(), 4u);
    EXPECT_EQ(project->getVignettes().size(), 2u);
    EXPECT_EQ(project->getLensBlurControls().size(), 3u);
}

// Back from a stored project: the thumbnail the gallery gets as the editor closes is part
// of the save made on the way out, so the next run shows it, and no note of an unfinished
// save is left for that run to undo.
TEST_F(PhotoEditScreenTest, BackFromAStoredProjectKeepsTheThumbnailItLeftWithForTheNextRun) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    // Stored with a thumbnail unlike anything the editor shows.
    ASSERT_TRUE(project->saveThumbImageOnMain(platform_test::solidImage(40, 30, {9, 200, 30})));
    ASSERT_TRUE(project->save());
    ASSERT_TRUE(project->isRecordStored());
    const std::string thumb = project->thumbImagePath();
    const auto stored = testing::fingerprintOf(thumb);
    editor->makeBackRouter = [] {
        auto router = std::make_shared<SaveRouter>();
        router->setIsBack(true);
        return router;
    };
    editor->backPressedAction();
    harness->advance(0.5);
    const auto left = testing::fingerprintOf(thumb);
    EXPECT_NE(left, stored) << "Back wrote the thumbnail of what the editor showed";
    for (const auto& [name, print] : testing::snapshotFiles(platform::foundation::Sandbox::documents()))
        EXPECT_EQ(name.find("unfinished-save"), std::string::npos) << name;

    editor.reset();
    project.reset();
    harness->relaunch();
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    EXPECT_EQ(testing::fingerprintOf(thumb), left);
}

// Back whose save the store refuses (another program's rule on the project's table): the
// editor is left all the same, the user is told the project is kept as it was last saved,
// and it is: the save as the app then closes, with the store taking writes again, stores
// none of the values the editor left with (its filter, a tune) beside the old pictures.
TEST_F(PhotoEditScreenTest, ABackTheStoreRefusesSaysSoAndNoLaterSaveStoresWhatItLeftWith) {
    launch();
    openEditor(filterref::photoLike(400, 300));
    ASSERT_TRUE(project->saveThumbImageOnMain(platform_test::solidImage(40, 30, {9, 200, 30})));
    ASSERT_TRUE(project->saveProjectImageOnMain(platform_test::solidImage(160, 120, {9, 200, 30})));
    ASSERT_TRUE(project->save());
    ASSERT_TRUE(project->isRecordStored());
    harness->settle();
    const auto documents = platform::foundation::Sandbox::documents();
    const auto files = testing::snapshotFiles(documents);
    const std::string guid = project->guid();
    project->filter->filterIndex = 3;
    project->filter->categoryIndex = 2;
    editor->tuneView->tabToolPressed(TuneKindBrightness);
    editor->tuneView->sliderTune->setValue(40);
    editor->tuneView->sliderTuneAction();
    harness->advance(0.5);
    {
        testing::AppliedStoreFault fault(testing::StoreFault::WritesRefused,
                                         project->dto->managedObject()->entity().name());
        editor->backPressedAction();
        harness->advance(0.5);
    }
    EXPECT_EQ(backRouter->calls, 1) << "Back leaves whatever its save did";
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert) << "a failed save reported as none";
    EXPECT_EQ(alert->title(), PhotoEditSaving::kBackSaveFailedTitle);
    EXPECT_EQ(alert->message(), PhotoEditSaving::kBackSaveFailedMessage);
    harness->settle();
    EXPECT_EQ(testing::snapshotFiles(documents), files);

    // The editor has gone; the app closes from the gallery.
    ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
    EXPECT_TRUE(ProjectManager::shared().appEnteredBackground());
    harness->settle();
    editor.reset();
    project.reset();
    harness->relaunch();
    std::shared_ptr<PhotoEditorProject> reopened;
    for (const auto& listed : ProjectManager::shared().allProjets())
        if (listed->guid() == guid) reopened = std::dynamic_pointer_cast<PhotoEditorProject>(listed);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getFilter()->filterIndex, 0)
        << "the filter left with was stored with the old pictures";
    ASSERT_TRUE(reopened->getTune(TuneKindBrightness));
    EXPECT_EQ(reopened->getTune(TuneKindBrightness)->sliderValue, 0);
    EXPECT_EQ(testing::snapshotFiles(documents), files);
}

// Opening and closing the editor again and again keeps nothing: each screen goes with its
// views, and the GL objects it made (textures, render targets) are given back. The first
// cycle builds what the process keeps for good (programs, shared lookup tables).
TEST_F(PhotoEditScreenTest, ClosedEditorsLeaveNoScreenAndNoGLObjectBehind) {
    launch();
    auto& context = platform::gl::FilterContext::shared();
    auto cycle = [&] {
        openEditor(filterref::photoLike(640, 480));
        editor->tuneView->tabToolPressed(TuneKindBrightness);
        editor->tuneView->sliderTune->setValue(40);
        editor->tuneView->sliderTuneAction();
        harness->advance(0.5);
        std::weak_ptr<PhotoEditViewController> closed = editor;
        std::weak_ptr<platform::ui::View> canvas = editor->getCanvasView();
        editor->resetAllWhenExitEditing();
        ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        harness->window().setRootViewController(nullptr);
        editor.reset();
        project.reset();
        harness->advance(0.5);
        return !closed.lock() && !canvas.lock();
    };
    // Frames shown on the main queue hand their last reference back to the GL thread, which
    // may queue more disposals, and previews rendered on the pool finish late: drain both
    // queues in turn (bounded) until the count stops falling to `target`.
    auto liveGLObjects = [&](std::size_t target) {
        for (int i = 0; i < 200 && platform::gpu::GlName::liveCount() != target; ++i) {
            harness->settle();
            context.run([] {});
            context.purgeFramebufferCache();
            std::this_thread::yield();
        }
        return platform::gpu::GlName::liveCount();
    };
    ASSERT_TRUE(cycle());
    const auto before = liveGLObjects(0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cycle()) << "editor " << i << " outlived its closing";
    EXPECT_EQ(liveGLObjects(before), before);
}

// The live preview covers the whole canvas: the still photo under it never shows through
// along an edge, under a look. Before: a 451 x 300 photo left a column bare at each side on the phone and
// the pad; a 1999 x 1001 one on the notched phone a preview two pixels narrower than the
// canvas; on a pad of scale 1.5 a canvas rounded a third of a point taller than its space was
// scaled by 0.9996, its edges between pixels.
TEST_F(PhotoEditScreenTest, TheLivePreviewCoversEveryEdgeOfTheCanvas) {
    struct Case {
        const char* what;
        platform::ui::DeviceProfile device;
        platform::graphics::ImagePtr photo;
    };
    auto sample = [](const char* name) {
        auto decoded = platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) +
                                                                  "/SamplePhotos/" + name);
        return decoded ? decoded.image : nullptr;
    };
    auto padAt1_5 = platform::ui::DeviceProfile::pad();
    padAt1_5.scale = 1.5;
    const Case cases[] = {
        {"phone", platform::ui::DeviceProfile::phone(), sample("chelsea.png")},
        {"notch, 1999 x 1001", platform::ui::DeviceProfile::notch(), filterref::photoLike(1999, 1001)},
        {"pad at 1.5, 3024 x 4032", padAt1_5, filterref::photoLike(3024, 4032)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (editor) ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        editor.reset();
        project.reset();
        harness = std::make_unique<testing::AppHarness>(c.device);
        launch();
        ASSERT_TRUE(c.photo);
        openEditor(c.photo);
        auto canvas = editor->vrZoomableView;
        auto gpu = canvas->getGPUImageView();
        ASSERT_TRUE(waitFor([&] { return gpu->shownFrameCount() > 0; }));
        // Under a look, as the user saw it.
        const int shown = gpu->shownFrameCount();
        editor->filterLookupImageChanged(photoEditLook(2, 3), true);
        ASSERT_TRUE(waitFor([&] { return gpu->shownFrameCount() > shown; }));
        // What lies beneath the preview changes between two shots: only a bare pixel changes.
        const double scale = platform::ui::Screen::main().scale();
        std::vector<std::uint8_t> magenta(16 * 16 * 4);
        for (std::size_t i = 0; i < magenta.size(); i += 4) {
            magenta[i] = magenta[i + 2] = magenta[i + 3] = 255;
            magenta[i + 1] = 0;
        }
        canvas->imgViewZoomable->setImage(platform::graphics::Image::create(16, 16, std::move(magenta)));
        auto withPhoto = harness->window().snapshotImage(scale);
        canvas->imgViewZoomable->setHidden(true);
        auto without = harness->window().snapshotImage(scale);
        ASSERT_TRUE(withPhoto && without);
        const Rect r = canvas->getCanvasView()->convertRectTo(canvas->getCanvasView()->bounds(), nullptr);
        const int x0 = std::max(0, int(std::floor(r.x() * scale))),
                  x1 = std::min(without->pixelWidth(), int(std::ceil(r.maxX() * scale)));
        const int y0 = std::max(0, int(std::floor(r.y() * scale))),
                  y1 = std::min(without->pixelHeight(), int(std::ceil(r.maxY() * scale)));
        int bare = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                bare += std::memcmp(withPhoto->pixelAt(x, y), without->pixelAt(x, y), 3) != 0;
        EXPECT_EQ(bare, 0);
    }
}

TEST(PhotoEditTextEntry, TextIsCutTo200CharactersAndBlankTextIsNoText) {
    std::string longText;
    for (int i = 0; i < 250; ++i)
        longText += "é";
    const auto cut = TextInputViewController::limitedText(longText);
    EXPECT_EQ(cut.size(), 400u); // 200 two-byte characters
    EXPECT_EQ(TextInputViewController::limitedText("Hello"), "Hello");
    EXPECT_FALSE(TextInputViewController::hasContent(" \n\t"));
    EXPECT_TRUE(TextInputViewController::hasContent(" a "));
}

} // namespace
} // namespace tintora
