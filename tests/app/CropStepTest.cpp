// The crop step screen as the app uses it: made by the crop router, Done through the
// new-project interstitial placement, Skip, the notched layout, and coming back to it.

#include "app/CropRouter.h"
#include "app/DoubleExposureRouter.h"
#include "app/TintoraRouter.h"
#include "effects/editors/DoubleExpoVC.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "mediapicker/Media.h"
#include "photoeditor/CropViewController.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RemoteConfig.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Device.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/CanvasTexturePool.h"
#include "selectivecolor/FaceCheck.h"
#include "selectivecolor/TNCanvasViewGL.h"
#include "selectivecolor/TNEditingViewController.h"
#include "tests/app/RouterTestSupport.h"
#include "tests/support/RecordingRouter.h"

namespace tintora::routertest {
namespace {

namespace svc = platform::services;
using platform::foundation::Value;

int countViews(const ui::ViewPtr& root, const std::string& className) {
    int n = root->className() == className ? 1 : 0;
    for (const auto& sub : root->subviews())
        n += countViews(sub, className);
    return n;
}

class CropStep : public RouterFixture {
protected:
    std::shared_ptr<svc::RemoteConfig> config = svc::RemoteConfig::create();
    std::shared_ptr<testing::RecordingRouter> next = std::make_shared<testing::RecordingRouter>();
    gfx::ImagePtr photo = plainPhoto(800, 600, true);

    void SetUp() override {
        RouterFixture::SetUp();
        setPlacement(false);
    }
    void TearDown() override {
        RemoteConfigManager::sharedInstance().useClient(nullptr);
        RemoteConfigManager::sharedInstance().enableWithDevMode(true);
        RouterFixture::TearDown();
    }
    void setPlacement(bool on) {
        auto fresh = svc::RemoteConfig::create();
        RemoteConfigManager::sharedInstance().useClient(fresh.get());
        RemoteConfigManager::sharedInstance().enableWithDevMode(true);
        fresh->setDefaults({{"admob_fullscreen_project_started", on ? 1 : 0}});
        config = fresh;
    }
    // A second of frames, the background work of each frame awaited before the next: the
    // work made ahead at the crop step hops between the main thread and the background.
    void frames(double seconds = 1) {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            h.advance(1.0 / 60);
    }
    std::shared_ptr<CropViewController> open(const gfx::ImagePtr& image) {
        auto router = std::make_shared<CropRouter>(next);
        router->routingViewController(home, RoutingInfo::withMedia(image));
        h.advance(1);
        return std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
    }
};

TEST_F(CropStep, DoneGoesThroughTheNewProjectPlacementAndHandsTheCropOnOnce) {
    enum class Ads { Loaded, NoneLoaded, Off, LimitReached };
    struct Case {
        const char* name;
        Ads ads;
        bool adShown;
    };
    const Case cases[] = {{"placement on, ad loaded", Ads::Loaded, true},
                          {"placement on, none loaded", Ads::NoneLoaded, false},
                          {"placement off", Ads::Off, false},
                          {"limit reached", Ads::LimitReached, false}};
    const std::string unit = "unit-new-project";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        next->images.clear();
        auto& ads = InterstitialManager::sharedInstance();
        ads.reset();
        svc::MobileAds::shared().reset();
        ads.setMaximumInterstitialLimit(c.ads == Ads::LimitReached ? 0 : 2);
        if (c.ads == Ads::NoneLoaded) svc::MobileAds::shared().setFill(unit, svc::AdFill::noFill());
        ads.preloadInterstitialAds({"u0", "u1", "u2", unit, unit});
        h.settle();
        setPlacement(c.ads != Ads::Off);
        const int loadsBefore = svc::MobileAds::shared().loadCount(unit);

        auto crop = open(photo);
        ASSERT_TRUE(crop);
        crop->btnDonePressed();
        if (c.adShown) {
            EXPECT_TRUE(next->images.empty()) << "the crop waits for the ad";
            EXPECT_TRUE(svc::MobileAds::shared().presentedAd());
            crop->btnDonePressed(); // a second tap starts nothing more
            h.advance(0.6);
        }
        ASSERT_EQ(next->images.size(), 1u);
        ASSERT_TRUE(next->images[0]);
        EXPECT_EQ(next->images[0]->pixelWidth(), 800);
        EXPECT_EQ(next->images[0]->pixelHeight(), 600);
        EXPECT_NE(next->images[0], photo) << "Done hands on the crop, not the photo";
        // A unit without an ad is loaded again into its slot, once.
        EXPECT_EQ(svc::MobileAds::shared().loadCount(unit) - loadsBefore, c.ads == Ads::NoneLoaded ? 1 : 0);
        if (auto shown = svc::MobileAds::shared().presentedAd()) shown->dismiss();
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
}

TEST_F(CropStep, TheInterstitialCompletionDoesNotKeepTheScreenAlive) {
    auto& ads = InterstitialManager::sharedInstance();
    ads.setMaximumInterstitialLimit(2);
    ads.preloadInterstitialAds({"u0", "u1", "u2", "unit-p", "unit-p"});
    h.settle();
    setPlacement(true);
    std::weak_ptr<CropViewController> weak;
    {
        auto crop = open(photo);
        ASSERT_TRUE(crop);
        weak = crop;
        crop->btnDonePressed();
        svc::MobileAds::shared().presentedAd()->dismiss();
        nav->setViewControllers({nav->viewControllers()[0], home});
    }
    h.advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(next->images.empty());
}

// The screen does not keep the router chain alive: whoever built the chain holds it.
TEST_F(CropStep, TheNextStepIsHeldWeakly) {
    auto crop = open(photo);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->router(), next);
    std::weak_ptr<testing::RecordingRouter> weakNext = next;
    next.reset();
    EXPECT_TRUE(weakNext.expired()) << "the screen held its next step";
    EXPECT_EQ(crop->router(), nullptr);
    crop->btnSkipPressed(); // nothing to hand on to, and no fault
}

TEST_F(CropStep, SkipHandsOnTheVeryPhotoAndNoPhotoDoesNothing) {
    auto crop = open(photo);
    ASSERT_TRUE(crop);
    crop->btnSkipPressed();
    ASSERT_EQ(next->images.size(), 1u);
    EXPECT_EQ(next->images[0], photo);
    // The panel's Skip goes the same way.
    crop->imgEditingView->resizeToolPanle->skipAction();
    ASSERT_EQ(next->images.size(), 2u);
    EXPECT_EQ(next->images[1], photo);

    auto empty = ui::make<CropViewController>();
    empty->setRouter(next);
    nav->pushViewController(empty, false);
    h.advance(1);
    empty->btnDonePressed();
    empty->btnSkipPressed();
    EXPECT_EQ(next->images.size(), 2u);
}

// The double-exposure editor needs a face: its check of the photo starts while the crop step
// shows it. Skip hands on that very photo, whose answer the editor's check takes without a
// second search; Done hands on the crop, a new photo, which is searched anew.
TEST_F(CropStep, TheFaceCheckStartsAtTheCropStepAndOnlyACropIsSearchedAgain) {
    struct Case {
        const char* name;
        bool done;
        std::size_t searches;
    };
    for (const Case& c : {Case{"skip", false, 1}, Case{"done", true, 2}}) {
        SCOPED_TRACE(c.name);
        auto face = samplePhoto("astronaut.png"); // a photo of its own: never checked before
        ASSERT_TRUE(face);
        const auto before = FaceCheck::runs();
        auto router = std::make_shared<CropRouter>(std::make_shared<DoubleExposureRouter>());
        router->routingViewController(home, RoutingInfo::withMedia(face));
        h.advance(1);
        auto crop = std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
        ASSERT_TRUE(crop);
        h.settle();
        EXPECT_EQ(FaceCheck::runs() - before, 1u) << "searched while the crop step shows";
        if (c.done)
            crop->btnDonePressed();
        else
            crop->btnSkipPressed();
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        EXPECT_EQ(FaceCheck::runs() - before, c.searches);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
}

// The photo's mask is segmented while the crop step shows it (after its face check where the
// editor needs a face), and the double-exposure editor's overlay read. Skip hands on that very
// photo, whose mask the editor takes without a second segmentation; Done hands on the crop, a
// new photo, segmented anew.
TEST_F(CropStep, ThePhotoIsSegmentedAtTheCropStepAndOnlyACropIsSegmentedAgain) {
    struct Case {
        const char* name;
        bool selectiveColour;
        bool done;
        int masks;
    };
    const Case cases[] = {{"selective colour, skip", true, false, 1},
                          {"selective colour, done", true, true, 2},
                          {"double exposure, skip", false, false, 1},
                          {"double exposure, done", false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto face = samplePhoto("astronaut.png");
        ASSERT_TRUE(face);
        const int before = maskRequests;
        RouterPtr editorRouter;
        auto tintoraRouter = std::make_shared<TintoraRouter>();
        if (c.selectiveColour)
            editorRouter = tintoraRouter;
        else
            editorRouter = std::make_shared<DoubleExposureRouter>();
        std::make_shared<CropRouter>(editorRouter)->routingViewController(home, RoutingInfo::withMedia(face));
        h.advance(1);
        auto crop = std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
        ASSERT_TRUE(crop);
        // Made once the crop step has slid in and its frames are still.
        frames();
        EXPECT_EQ(maskRequests - before, 1) << "segmented while the crop step shows";
        // Selective colour's canvas is made from the photo and its mask meanwhile.
        auto canvasAhead = tintoraRouter->canvasAhead();
        EXPECT_EQ(canvasAhead != nullptr, c.selectiveColour);
        if (c.done)
            crop->btnDonePressed();
        else
            crop->btnSkipPressed();
        h.advance(2);
        auto top = nav->topViewController();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->className(), c.selectiveColour ? "TNEditingViewController" : "DoubleExpoVC");
        EXPECT_EQ(maskRequests - before, c.masks);
        if (auto editor = std::dynamic_pointer_cast<TNEditingViewController>(top)) {
            // Skip opens on it; a crop is a new photo, with a canvas of its own at its size.
            ASSERT_TRUE(editor->canvasView);
            EXPECT_EQ(editor->canvasView == canvasAhead, !c.done);
            EXPECT_EQ(editor->canvasView->bounds().size, editor->originalColorImage->size());
            EXPECT_FALSE(editor->canvasView->hasAvailableUndoOperation());
        }
        if (auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(top)) {
            // Its starting overlay, read while the crop step showed.
            ASSERT_TRUE(editor->projectModel && editor->projectModel->isComplete());
            EXPECT_EQ(editor->projectModel->overlayImageModel->image->pixelWidth(), 1536);
        }
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
}

// What the selective-colour editor needs made on the main thread (its photo-sized stores, its
// canvas) is made once the crop step has slid in, never on one of the slide's frames.
TEST_F(CropStep, WorkMadeAheadWaitsForTheSlideToEnd) {
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    const int w = static_cast<int>(face->size().width), hgt = static_cast<int>(face->size().height);
    auto& pool = CanvasTexturePool::shared();
    pool.purge();
    auto tintoraRouter = std::make_shared<TintoraRouter>();
    std::make_shared<CropRouter>(tintoraRouter)->routingViewController(home, RoutingInfo::withMedia(face));
    auto& engine = platform::ui::AnimationEngine::shared();
    int slideFrames = 0;
    for (; engine.isAnimatingAnything() && slideFrames < 120; ++slideFrames) {
        EXPECT_EQ(pool.countOf(w, hgt), 0) << "frame " << slideFrames;
        EXPECT_FALSE(tintoraRouter->canvasAhead()) << "frame " << slideFrames;
        h.advance(1.0 / 60);
    }
    EXPECT_GT(slideFrames, 0) << "the crop step slides in";
    frames();
    EXPECT_TRUE(tintoraRouter->canvasAhead());
    EXPECT_TRUE(std::dynamic_pointer_cast<CropViewController>(nav->topViewController()));
}

// Going back from the crop step, the editor's canvas made for the photo meanwhile goes with
// the screen, though the chain that made it is kept for the next pick.
TEST_F(CropStep, BackFromTheCropStepLetsGoOfTheCanvasMadeAhead) {
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    auto tintoraRouter = std::make_shared<TintoraRouter>();
    auto cropRouter = std::make_shared<CropRouter>(tintoraRouter);
    cropRouter->routingViewController(home, RoutingInfo::withMedia(face));
    h.advance(1);
    auto crop = std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
    ASSERT_TRUE(crop);
    frames();
    std::weak_ptr<TNCanvasViewGL> canvas = tintoraRouter->canvasAhead();
    ASSERT_FALSE(canvas.expired());
    crop->btnBackPressed();
    crop.reset();
    h.advance(1);
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_TRUE(canvas.expired());
    EXPECT_FALSE(tintoraRouter->canvasAhead());
}

TEST_F(CropStep, APickedLibraryItemIsCroppedAsItsPhoto) {
    auto item = mediapicker::Media::initMediaWithPHAssetImage(nullptr, photo);
    auto info = RoutingInfo::create();
    info->setMediaItem(item);
    std::make_shared<CropRouter>(next)->routingViewController(home, info);
    h.advance(1);
    auto crop = std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->media(), item->getMediaImage());
    nav->popViewController(false);
    h.advance(1);

    // Whatever is written over "media" later is read for what it is, not as the item.
    info->setValue(Value("not a photo"), RoutingKey::kMedia);
    std::make_shared<CropRouter>(next)->routingViewController(home, info);
    h.advance(1);
    EXPECT_EQ(nav->topViewController(), home);
    auto alert = alertOn(home);
    ASSERT_TRUE(alert);
    alert->dismissViewController(false);
    h.advance(1);
}

// Every visible button showing `title` under `root`.
void buttonsTitled(const ui::ViewPtr& root, const std::string& title, std::vector<ui::ViewPtr>& out) {
    if (root->isHidden() || root->alpha() <= 0) return;
    if (auto b = std::dynamic_pointer_cast<ui::Button>(root); b && b->currentTitle() == title)
        out.push_back(b);
    for (const auto& sub : root->subviews())
        buttonsTitled(sub, title, out);
}

TEST_F(CropStep, OneSkipInThePanelAndTheRatioTitlesBesideRotate) {
    auto crop = open(photo);
    ASSERT_TRUE(crop);
    h.window().layoutIfNeededRecursive();
    h.advance(1);
    // The top bar carries Back and Done; Skip is the ratio panel's.
    std::vector<ui::ViewPtr> skips;
    buttonsTitled(crop->view(), "Skip", skips);
    ASSERT_EQ(skips.size(), 1u);
    EXPECT_EQ(skips[0]->accessibilityIdentifier, "skipAction");
    std::vector<ui::ViewPtr> inBar;
    buttonsTitled(crop->topBar, "Skip", inBar);
    EXPECT_TRUE(inBar.empty());

    // "Original", the first ratio title, shows whole between Rotate and Reset.
    auto panel = crop->imgEditingView->resizeToolPanle;
    ASSERT_TRUE(panel);
    std::vector<ui::ViewPtr> original;
    buttonsTitled(panel, "Original", original);
    ASSERT_EQ(original.size(), 1u);
    const gfx::Rect title = original[0]->convertRectTo(original[0]->bounds(), nullptr);
    const gfx::Rect rotate = panel->btnRotate->convertRectTo(panel->btnRotate->bounds(), nullptr);
    const gfx::Rect reset = panel->btnReset->convertRectTo(panel->btnReset->bounds(), nullptr);
    const gfx::Rect strip =
        panel->viewRatioContainer->convertRectTo(panel->viewRatioContainer->bounds(), nullptr);
    EXPECT_GE(title.x(), rotate.maxX());
    EXPECT_GE(title.x(), strip.x());
    EXPECT_LE(title.maxX(), reset.x());
    EXPECT_TRUE(panel->viewRatioContainer->clipsToBounds()) << "titles scrolled aside stay in the strip";
}

TEST_F(CropStep, ComingBackToTheScreenKeepsOneToolAndTheCrop) {
    auto crop = open(photo);
    ASSERT_TRUE(crop);
    auto resizer = crop->imgEditingView;
    resizer->selectedRatioSize({1, 1});
    h.advance(1);
    const gfx::Rect before = resizer->viewPhotoTweak->getActualCropFrame();
    nav->pushViewController(ui::make<NamedScreen>("over"), false);
    h.advance(1);
    nav->popViewController(false);
    h.advance(1);
    EXPECT_EQ(crop->imgEditingView, resizer);
    EXPECT_EQ(resizer->viewPhotoTweak->getActualCropFrame(), before);
    EXPECT_EQ(countViews(crop->view(), "VRRotaionAngleView"), 1);
    EXPECT_EQ(countViews(crop->view(), "VRBlurHoleView"), 1);
    EXPECT_EQ(countViews(crop->view(), "PhotoTweakView"), 1);
    EXPECT_EQ(countViews(crop->view(), "VRResizeToolPanel"), 1);
    EXPECT_EQ(crop->title(), "Crop Screen");
    EXPECT_TRUE(crop->prefersStatusBarHidden());
}

TEST_F(CropStep, TheScenesFollowTheDeviceAndANotchMovesTheContainer) {
    struct Case {
        ui::DeviceProfile profile;
        const char* scene;
        double top;
        double bottomGap;
    };
    const Case cases[] = {{ui::DeviceProfile::phone(), CropViewController::kSceneIdentifier, 44, 0},
                          {ui::DeviceProfile::notch(), CropViewController::kSceneIdentifier, 88, 34},
                          // The pad's 24-point top inset counts as a notch too.
                          {ui::DeviceProfile::pad(), CropViewController::kSceneIdentifierPad, 88, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile.name);
        ui::DeviceProfile::setCurrent(c.profile);
        h.window().setSafeAreaInsets(c.profile.safeAreaInsets);
        auto crop = open(photo);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->storyboardIdentifier, c.scene);
        const gfx::Rect container = crop->viewImgEditorContainer->frame();
        EXPECT_DOUBLE_EQ(container.y(), c.top);
        EXPECT_DOUBLE_EQ(crop->view()->bounds().height() - container.maxY(), c.bottomGap);
        EXPECT_DOUBLE_EQ(crop->topBar->frame().height(), c.top);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    ui::DeviceProfile::setCurrent(ui::DeviceProfile::phone());
    h.window().setSafeAreaInsets(ui::DeviceProfile::phone().safeAreaInsets);
}

} // namespace
} // namespace tintora::routertest
