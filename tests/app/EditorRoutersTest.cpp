#include "app/BackgroundBlurRouter.h"
#include "app/ColorSplitRouter.h"
#include "app/CropRouter.h"
#include "app/DoubleExposureRouter.h"
#include "app/PhotoEditRouter.h"
#include "app/PhotoPopRouter.h"
#include "app/TintoraRouter.h"
#include "effects/editors/BackgroundBlurEditingVC.h"
#include "effects/editors/DoubleExpoVC.h"
#include "effects/editors/PhotoPopViewController.h"
#include "effects/editors/SplitColorVC.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/GlName.h"
#include "platform/ui/Application.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/CanvasTexturePool.h"
#include "selectivecolor/TNCanvasViewGL.h"
#include "selectivecolor/TNEditingViewController.h"
#include "serverprocessing/ColorizationRouter.h"
#include "tests/app/RouterTestSupport.h"
#include "tests/support/FileSnapshot.h"
#include "ui/StandardAlerts.h"
#include "vrnkit/VRKeyedContext.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tintora::routertest {
namespace {

using platform::foundation::Value;

RoutingInfoPtr mediaInfo(const gfx::ImagePtr& image, std::optional<Value> replace = std::nullopt) {
    auto info = RoutingInfo::withMedia(image);
    // Written by key: the readers must cope with what any keyed writer may have put there.
    if (replace) info->setValue(*replace, RoutingKey::kReplaceNumber);
    return info;
}

class EditorRouters : public RouterFixture {};

TEST_F(EditorRouters, ReplaceNumberDefaultsAndOverrides) {
    // The stack before the step is (root, home, crop); the table says what the editor replaces.
    struct Case {
        const char* name;
        std::function<RouterPtr()> make;
        std::optional<Value> replace;
        std::vector<std::string> expected;
    };
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    const std::vector<Case> cases = {
        {"photo edit, absent",
         [] { return std::make_shared<PhotoEditRouter>(); },
         std::nullopt,
         {"root", "home", "PhotoEditViewController"}},
        {"photo edit, 0",
         [] { return std::make_shared<PhotoEditRouter>(); },
         Value(0),
         {"root", "home", "crop", "PhotoEditViewController"}},
        {"tintora, absent",
         [] { return std::make_shared<TintoraRouter>(); },
         std::nullopt,
         {"root", "home", "TNEditingViewController"}},
        {"tintora, numeric text",
         [] { return std::make_shared<TintoraRouter>(); },
         Value("0"),
         {"root", "home", "crop", "TNEditingViewController"}},
        {"pop, absent",
         [] { return std::make_shared<PhotoPopRouter>(); },
         std::nullopt,
         {"root", "home", "crop", "PhotoPopViewController"}},
        {"pop, 1",
         [] { return std::make_shared<PhotoPopRouter>(); },
         Value(1),
         {"root", "home", "PhotoPopViewController"}},
        {"blur, absent",
         [] { return std::make_shared<BackgroundBlurRouter>(); },
         std::nullopt,
         {"root", "home", "crop", "BackgroundBlurEditingVC"}},
        {"blur, text is not an integer",
         [] { return std::make_shared<BackgroundBlurRouter>(); },
         Value("1"),
         {"root", "home", "crop", "BackgroundBlurEditingVC"}},
        {"split, 1",
         [] { return std::make_shared<ColorSplitRouter>(); },
         Value(1),
         {"root", "home", "SplitColorVC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto crop = ui::make<NamedScreen>("crop");
        nav->setViewControllers({nav->viewControllers()[0], home, crop});
        h.advance(1);
        auto router = c.make();
        router->routingViewController(crop, mediaInfo(face, c.replace));
        h.advance(2);
        EXPECT_EQ(stackNames(), c.expected);
    }
}

TEST_F(EditorRouters, MaskRequestsFollowEachRoutersFaceAndThresholdSettings) {
    // No face in a plain photo; the segmentation finds no subject (all dark): thresholding
    // makes that "all subject" (a dark delivered mask), otherwise it stays "all background".
    auto plain = plainPhoto(320, 240);
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);

    {
        SCOPED_TRACE("selective colour: no face needed, not thresholded");
        // The chain owns its routers; a router lives until its step ends.
        auto router = std::make_shared<TintoraRouter>();
        router->routingViewController(home, mediaInfo(plain));
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->segmentationMask);
        EXPECT_EQ(centreValue(editor->segmentationMask), 255);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    for (const auto& [pw, ph] : {std::pair{1, 300}, std::pair{4, 300}, std::pair{300, 2}}) {
        SCOPED_TRACE("selective colour on a " + std::to_string(pw) + " x " + std::to_string(ph) + " photo");
        // Too thin for the subject finder: the editor opens on the plain photo, no alert.
        auto router = std::make_shared<TintoraRouter>();
        router->routingViewController(home, mediaInfo(platform_test::solidImage(pw, ph, {120, 80, 40})));
        h.advance(2);
        EXPECT_FALSE(home->presentedViewController());
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->segmentationMask);
        EXPECT_EQ(centreValue(editor->segmentationMask), 255);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    {
        SCOPED_TRACE("background blur: no face needed, thresholded");
        auto router = std::make_shared<BackgroundBlurRouter>();
        router->routingViewController(home, mediaInfo(plain));
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<BackgroundBlurEditingVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->projectModel);
        EXPECT_FLOAT_EQ(editor->projectModel->blurValue, 0.25f);
        EXPECT_EQ(centreValue(editor->projectModel->maskImageModel->image), 0);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    {
        SCOPED_TRACE("split colour with a face: thresholded");
        auto router = std::make_shared<ColorSplitRouter>();
        router->routingViewController(home, mediaInfo(face));
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<SplitColorVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->projectModel->originalImageModel->image, face);
        EXPECT_EQ(centreValue(editor->projectModel->maskImage), 0);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    {
        SCOPED_TRACE("double exposure with a face: the packaged overlay, at 0.8");
        auto router = std::make_shared<DoubleExposureRouter>();
        router->routingViewController(home, mediaInfo(face));
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->projectModel && editor->projectModel->isComplete());
        EXPECT_EQ(editor->projectModel->overlayImageModel->image->pixelWidth(), 1536);
        EXPECT_FLOAT_EQ(editor->projectModel->overlayImageModel->opacity, 0.8f);
        EXPECT_EQ(centreValue(editor->projectModel->maskImage), 0);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    // The face-requiring routers refuse a photo without a face: the face hint, no editor.
    for (auto router : std::vector<RouterPtr>{std::make_shared<ColorSplitRouter>(),
                                              std::make_shared<DoubleExposureRouter>()}) {
        SCOPED_TRACE(router->className());
        int before = maskRequests;
        router->routingViewController(home, mediaInfo(plain));
        h.advance(2);
        EXPECT_EQ(maskRequests, before); // refused before any segmentation
        EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
        auto alert = alertOn(home);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "No Face Detected");
        EXPECT_EQ(alert->message(), "Please select an image with Face");
        alert->dismissViewController(false);
        h.advance(1);
    }
}

// While the mask is made, the editor's set-up that needs no mask runs beside it: the
// selective-colour canvas's photo-sized stores on the main thread, the double-exposure
// overlay's decoding (once) on a background queue. A mask that arrives
// after all of that (held back here by a trip out of the foreground, which drops the first
// result and makes it again) still opens the editor with it.
TEST_F(EditorRouters, EditorSetUpRunsWhileTheMaskIsMadeAndALateMaskStillApplies) {
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    std::mutex mutex;
    std::vector<std::string> spans;
    platform::foundation::log::setSink([&](platform::foundation::log::Level, const std::string& line) {
        if (line.find("trace decode.overlay ") == std::string::npos &&
            line.find("trace gpu.texture.new ") == std::string::npos)
            return;
        std::lock_guard lock(mutex);
        spans.push_back(line);
    });
    platform::foundation::trace::setEnabled(true);
    auto post = [](const char* name) {
        platform::foundation::NotificationCenter::defaultCenter().post(name);
    };
    const int w = static_cast<int>(face->size().width), hgt = static_cast<int>(face->size().height);
    auto& pool = CanvasTexturePool::shared();
    pool.purge();

    {
        SCOPED_TRACE("selective colour");
        auto router = std::make_shared<TintoraRouter>();
        router->routingViewController(home, mediaInfo(face));
        post(ui::Application::WillResignActiveNotification);
        h.advance(2);
        EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
        EXPECT_EQ(pool.countOf(w, hgt), TNCanvasViewGL::kPhotoSizedTexturesAtOpen);
        post(ui::Application::DidBecomeActiveNotification);
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->segmentationMask);
        EXPECT_EQ(centreValue(editor->segmentationMask), 255);
        // The canvas took the stores made beforehand; the mask, of the photo's size here, gave
        // its texture back once drawn in.
        EXPECT_EQ(pool.countOf(w, hgt), 1);
        // The photo's stored form, made beside the mask, is the one the editor would make.
        ASSERT_TRUE(editor->originalColorImage);
        EXPECT_EQ(editor->originalColorImage->pixels(),
                  TNEditingViewController::uprightStoredForm(face)->pixels());
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    // Opened again and again: what the set-up made is let go with the editor (the storage
    // kept for the next one), so the GL objects alive at home stay as many, and an open after
    // the first makes no texture on the main thread.
    auto count = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        return std::count_if(spans.begin(), spans.end(), [&](const std::string& l) {
            return l.find("trace " + name + " ") != std::string::npos;
        });
    };
    std::size_t homeNames = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("double exposure, cycle " + std::to_string(cycle));
        const auto texturesBefore = count("gpu.texture.new");
        auto router = std::make_shared<DoubleExposureRouter>();
        router->routingViewController(home, mediaInfo(face));
        post(ui::Application::WillResignActiveNotification);
        h.advance(2);
        EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
        post(ui::Application::DidBecomeActiveNotification);
        h.advance(2);
        auto editor = std::dynamic_pointer_cast<DoubleExpoVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->projectModel && editor->projectModel->isComplete());
        EXPECT_EQ(centreValue(editor->projectModel->maskImage), 0);
        EXPECT_EQ(editor->projectModel->overlayImageModel->image->pixelWidth(), 1536);
        EXPECT_EQ(editor->overlayCollectionView->packagedOverlay,
                  editor->projectModel->overlayImageModel->image);
        editor.reset();
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
        if (cycle > 0) {
            EXPECT_EQ(count("gpu.texture.new"), texturesBefore);
        }
        if (cycle == 1) homeNames = platform::gpu::GlName::liveCount();
        if (cycle > 1) {
            EXPECT_EQ(platform::gpu::GlName::liveCount(), homeNames);
        }
    }
    platform::foundation::trace::setEnabled(false);
    platform::foundation::log::setSink({});
    pool.purge();
    // None of the overlay decodings ran on the main thread.
    EXPECT_EQ(count("decode.overlay"), 3); // once per open
    for (const auto& line : spans) {
        if (line.find("trace decode.overlay ") != std::string::npos) {
            EXPECT_EQ(line.find("[main]"), std::string::npos) << line;
        }
    }
}

// The selective-colour canvas made ahead at the crop step is made in slices, each on a turn of
// the run loop of its own, its drawing off the main thread, so a Skip is answered between two
// slices or while the drawing runs. Whether the build ends before the Skip or the Skip comes
// in its middle (the rest then finished for it), the editor opens on that canvas, drawn as
// one made in a single go; and neither the making ahead nor the open makes a GL context on
// the main thread (the canvas's and the loupe's are made where the photo is drawn in).
TEST_F(EditorRouters, TheCanvasMadeAheadIsMadeInSlicesAndASkipMidwayOpensOnIt) {
    using Build = TNEditingViewController::CanvasBuild;
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    std::vector<std::pair<int, double>> slices; // slice, virtual time it ran at
    std::shared_ptr<TNCanvasViewGL> built;
    Build::onSlice = [&](int slice, const std::shared_ptr<TNCanvasViewGL>& c) {
        slices.emplace_back(slice, platform::foundation::RunLoop::main().now());
        if (slice == 0) built = c;
    };
    // The background drawing held until the test lets it go; it goes on by itself after a
    // while, which only a main thread waiting for it would need (and the test then fails).
    std::mutex drawing;
    std::condition_variable drawingChanged;
    bool hold = false, held = false, letGo = false, waitedOut = false;
    Build::onDrawingInBackground = [&] {
        std::unique_lock lock(drawing);
        if (!hold) return;
        held = true;
        drawingChanged.notify_all();
        if (!drawingChanged.wait_for(lock, std::chrono::seconds(10), [&] { return letGo; })) waitedOut = true;
    };
    // The spans ended on the main thread while tracing is on.
    std::mutex spanMutex;
    std::vector<std::string> mainSpans;
    platform::foundation::log::setSink([&](platform::foundation::log::Level, const std::string& line) {
        if (line.find("trace ") == std::string::npos || line.find("[main]") == std::string::npos) return;
        std::lock_guard lock(spanMutex);
        mainSpans.push_back(line);
    });
    enum class Skip { AtTheEnd, AfterTheFirstSlice, WhileDrawing };
    for (Skip when : {Skip::AtTheEnd, Skip::AfterTheFirstSlice, Skip::WhileDrawing}) {
        SCOPED_TRACE(when == Skip::AtTheEnd             ? "Skip once the canvas is made"
                     : when == Skip::AfterTheFirstSlice ? "Skip after the first slice"
                                                        : "Skip while the photo is drawn in");
        slices.clear();
        built.reset();
        hold = when == Skip::WhileDrawing;
        held = letGo = waitedOut = false;
        {
            std::lock_guard lock(spanMutex);
            mainSpans.clear();
        }
        platform::foundation::trace::setEnabled(true);
        auto router = std::make_shared<TintoraRouter>();
        router->photoAhead(face);
        const std::size_t before = when == Skip::AtTheEnd ? Build::kSlices : 1;
        for (int frame = 0; frame < 600 && slices.size() < before; ++frame)
            h.advance(1.0 / 120);
        ASSERT_EQ(slices.size(), before);
        EXPECT_EQ(router->canvasAhead() != nullptr, when == Skip::AtTheEnd);
        // No two slices in one turn: taps queued between them are answered in between.
        for (std::size_t i = 1; i < slices.size(); ++i)
            EXPECT_GT(slices[i].second, slices[i - 1].second);
        if (when == Skip::WhileDrawing) {
            // Frames go on (nothing awaits the held drawing) until the drawing has started.
            auto& loop = platform::foundation::RunLoop::main();
            std::unique_lock lock(drawing);
            for (int frame = 0; frame < 120 && !held; ++frame) {
                lock.unlock();
                loop.advance(1.0 / 60);
                lock.lock();
                drawingChanged.wait_for(lock, std::chrono::milliseconds(50), [&] { return held; });
            }
            ASSERT_TRUE(held);
        }
        router->routingViewController(home, mediaInfo(face));
        EXPECT_EQ(slices.size(), before); // the tap's own turn makes no slice
        if (when == Skip::WhileDrawing) {
            // The Skip's turns are answered while the drawing is held: none waits for it.
            platform::foundation::RunLoop::main().advance(0.5);
            std::lock_guard lock(drawing);
            EXPECT_FALSE(waitedOut);
            EXPECT_EQ(slices.size(), before);
            letGo = true;
            drawingChanged.notify_all();
        }
        h.advance(2);
        platform::foundation::trace::setEnabled(false);
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor && editor->canvasView && editor->segmentationMask);
        ASSERT_EQ(slices.size(), static_cast<std::size_t>(Build::kSlices));
        EXPECT_EQ(editor->canvasView, built); // made ahead, not by the editor
        ASSERT_TRUE(editor->canvasView->magnifyingGlass && editor->canvasView->magnifyingGlass->context());
        EXPECT_FALSE(editor->canvasView->hasLoupeContextAhead()); // the loupe took it
        {
            std::lock_guard lock(spanMutex);
            EXPECT_FALSE(mainSpans.empty()); // the open was traced
            for (const auto& line : mainSpans)
                EXPECT_EQ(line.find("trace gl.context "), std::string::npos) << line;
        }
        const auto fresh = TNEditingViewController::prepareCanvas(
            face, TNEditingViewController::uprightStoredForm(face), editor->segmentationMask);
        ASSERT_TRUE(fresh);
        auto shown = editor->canvasView->captureImageFromCurrentCanvas();
        auto expected = fresh->captureImageFromCurrentCanvas();
        ASSERT_TRUE(shown && expected);
        EXPECT_EQ(shown->pixels(), expected->pixels());
        // What the canvas shows, too.
        auto shownPicture = editor->canvasView->glLayer()->lastPresentedImage();
        auto expectedPicture = fresh->glLayer()->lastPresentedImage();
        ASSERT_TRUE(shownPicture && expectedPicture);
        EXPECT_EQ(shownPicture->pixels(), expectedPicture->pixels());
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    Build::onSlice = {};
    Build::onDrawingInBackground = {};
    platform::foundation::log::setSink({});
}

// The canvas made ahead does not wait for the mask to begin: its GL set-up and the photo are
// drawn in while the mask is still worked out, and only the mask's slice waits for it. Whether
// the mask comes before the Skip or the Skip comes first (the routing's mask then finishes the
// build), the editor opens on that canvas, with the mask drawn in.
TEST_F(EditorRouters, TheCanvasAheadIsSetUpBeforeTheMaskIsIn) {
    using Build = TNEditingViewController::CanvasBuild;
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    std::vector<int> slices;
    std::shared_ptr<TNCanvasViewGL> built;
    Build::onSlice = [&](int slice, const std::shared_ptr<TNCanvasViewGL>& c) {
        slices.push_back(slice);
        if (slice == 0) built = c;
    };
    // The segmentation held until the test lets it go (it gives up after a while, which only a
    // build waiting on the main thread for the mask would need, and the test then fails).
    std::mutex segmenting;
    std::condition_variable segmentingChanged;
    bool letGo = false, waitedOut = false;
    MaskGeneratorProvider::setFactory([&] {
        auto g = MaskGenerator::create();
        g->setSegmentation([&](const gfx::ImagePtr& image) {
            std::unique_lock lock(segmenting);
            if (!segmentingChanged.wait_for(lock, std::chrono::seconds(10), [&] { return letGo; }))
                waitedOut = true;
            return solidBlack(image->pixelWidth(), image->pixelHeight());
        });
        return g;
    });
    bool setUpDrawn = false;
    Build::onDrawnInBackground = [&](int slice) {
        std::lock_guard lock(segmenting);
        if (slice == 1) setUpDrawn = true;
        segmentingChanged.notify_all();
    };
    // While the segmentation is held, frames run without waiting for background work (the
    // harness's own frames wait for it).
    auto& loop = platform::foundation::RunLoop::main();
    for (const bool skipFirst : {false, true}) {
        SCOPED_TRACE(skipFirst ? "Skip while the mask is worked out" : "the mask in before the Skip");
        slices.clear();
        built.reset();
        letGo = waitedOut = setUpDrawn = false;
        auto router = std::make_shared<TintoraRouter>();
        router->photoAhead(face);
        {
            std::unique_lock lock(segmenting);
            for (int frame = 0; frame < 600 && !setUpDrawn; ++frame) {
                lock.unlock();
                loop.advance(1.0 / 60);
                lock.lock();
                segmentingChanged.wait_for(lock, std::chrono::milliseconds(50), [&] { return setUpDrawn; });
            }
            ASSERT_TRUE(setUpDrawn);
        }
        // The set-up made, and frames go on without the mask slice.
        for (int frame = 0; frame < 30; ++frame)
            loop.advance(1.0 / 60);
        EXPECT_EQ(slices, (std::vector<int>{0, 1}));
        EXPECT_FALSE(router->canvasAhead());
        auto letTheMaskGo = [&] {
            std::lock_guard lock(segmenting);
            letGo = true;
            segmentingChanged.notify_all();
        };
        if (!skipFirst) {
            letTheMaskGo();
            for (int frame = 0; frame < 600 && !router->canvasAhead(); ++frame)
                h.advance(1.0 / 120);
            EXPECT_TRUE(router->canvasAhead());
        }
        router->routingViewController(home, mediaInfo(face));
        if (skipFirst) {
            loop.advance(0.2);
            letTheMaskGo();
        }
        h.advance(2);
        EXPECT_FALSE(waitedOut);
        auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
        ASSERT_TRUE(editor && editor->canvasView && editor->segmentationMask);
        EXPECT_EQ(slices, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(editor->canvasView, built); // made ahead, not by the editor
        const auto fresh = TNEditingViewController::prepareCanvas(
            face, TNEditingViewController::uprightStoredForm(face), editor->segmentationMask);
        ASSERT_TRUE(fresh);
        auto shown = editor->canvasView->captureImageFromCurrentCanvas();
        auto expected = fresh->captureImageFromCurrentCanvas();
        ASSERT_TRUE(shown && expected);
        EXPECT_EQ(shown->pixels(), expected->pixels());
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
    Build::onSlice = {};
    Build::onDrawnInBackground = {};
}

TEST_F(EditorRouters, StepsThatCannotGoOnShowTheErrorAlertOrEndQuietly) {
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    auto noMedia = RoutingInfo::create();
    auto textMedia = RoutingInfo::create();
    textMedia->setValue(Value("not a photo"), RoutingKey::kMedia);
    struct Case {
        const char* name;
        RouterPtr router;
        vrnkit::VRObjectPtr info;
        bool alerts;
    };
    // The effect routers end quietly without a photo; the photo editor, asked to start a
    // project on something that is no photo, says so.
    const std::vector<Case> cases = {
        {"split colour without media", std::make_shared<ColorSplitRouter>(), noMedia, false},
        {"background blur with text media", std::make_shared<BackgroundBlurRouter>(), textMedia, false},
        {"pop effect without info", std::make_shared<PhotoPopRouter>(), nullptr, false},
        {"pop effect with text media", std::make_shared<PhotoPopRouter>(), textMedia, false},
        {"photo edit with text media", std::make_shared<PhotoEditRouter>(), textMedia, true},
        {"double exposure without media", std::make_shared<DoubleExposureRouter>(), noMedia, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.router->routingViewController(home, c.info);
        h.advance(2);
        EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
        auto alert = alertOn(home);
        EXPECT_EQ(bool(alert), c.alerts);
        if (!alert) continue;
        EXPECT_EQ(alert->message(), "This image can't be processed.");
        alert->dismissViewController(false);
        h.advance(1);
    }
    EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
}

// Steps that cannot go on for a reason of the app's, not of the photo: they say so, start
// no project, work out no mask and write nothing.
TEST_F(EditorRouters, StepsThatCannotBeDoneNowSayWhyAndDoNotBlameThePhoto) {
    auto face = samplePhoto("astronaut.png");
    ASSERT_TRUE(face);
    struct Case {
        const char* name;
        RouterPtr router;
        bool folderReadOnly;
        std::string title, message;
    };
    const std::vector<Case> cases = {
        {"colourisation, no server configured", std::make_shared<ColorizationRouter>(), false,
         ColorizationRouter::kUnavailableTitle, ColorizationRouter::kUnavailableMessage},
        {"photo edit, app folder read-only", std::make_shared<PhotoEditRouter>(), true,
         StandardAlerts::kSavingUnavailableTitle, StandardAlerts::kSavingUnavailableMessage},
        {"selective colour, app folder read-only", std::make_shared<TintoraRouter>(), true,
         StandardAlerts::kSavingUnavailableTitle, StandardAlerts::kSavingUnavailableMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        vrnkit::VRKeyedContext::setWritableCheck(
            c.folderReadOnly ? vrnkit::VRKeyedContext::WritableCheck([](const std::filesystem::path&) {
                return std::optional<std::string>("the folder refuses writes");
            })
                             : vrnkit::VRKeyedContext::WritableCheck());
        const auto files = testing::snapshotFiles(h.sandbox() / "Documents");
        const int masks = maskRequests;
        c.router->routingViewController(home, mediaInfo(face));
        h.advance(2);
        vrnkit::VRKeyedContext::setWritableCheck({});
        EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
        auto alert = alertOn(home);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        alert->dismissViewController(false);
        h.advance(1);
        EXPECT_EQ(maskRequests, masks);
        EXPECT_TRUE(ProjectManager::shared().allProjets().empty());
        EXPECT_EQ(testing::snapshotFiles(h.sandbox() / "Documents"), files);
    }
    vrnkit::VRKeyedContext::sharedInstance().reset();
    ProjectManager::shared().reset();
}

TEST_F(EditorRouters, StartAndReopenEvents) {
    auto photo = plainPhoto(300, 200);
    auto reopen = RoutingInfo::create();
    reopen->setReplaceNumber(0);

    std::make_shared<PhotoEditRouter>()->routingViewController(home, mediaInfo(photo, Value(0)));
    h.advance(2);
    ASSERT_TRUE(ProjectManager::shared().activeProject());
    EXPECT_EQ(ProjectManager::shared().getActiveProjectTypeByValue(), "EDIT");
    std::make_shared<PhotoEditRouter>()->routingViewController(nav->topViewController(), reopen);
    h.advance(2);
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u); // reopening creates nothing

    // Reopening a selective-colour project: no mask, a plain push over what is there.
    auto project = ProjectManager::shared().createProjectForType(ProjectTypeTintora);
    ASSERT_TRUE(project);
    project->setOriginalImage(photo);
    std::make_shared<TintoraRouter>()->routingViewController(nav->topViewController(), reopen);
    h.advance(2);
    auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->segmentationMask);
    EXPECT_EQ(maskRequests, 0);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home", "PhotoEditViewController",
                                                      "PhotoEditViewController", "TNEditingViewController"}));

    auto started = h.eventsNamed("PROJECT_STARTED");
    ASSERT_EQ(started.size(), 3u);
    const std::pair<const char*, const char*> expected[] = {
        {"YES", "EDIT"}, {"NO", "EDIT"}, {"NO", "TINTORA"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(started[i].attributes.at("NEW").toString(), expected[i].first) << i;
        EXPECT_EQ(started[i].attributes.at(RoutingKey::kType).toString(), expected[i].second) << i;
    }
}

TEST(PhotoPopRouter, ScalesTheLongerSideDownTo1024Only) {
    struct Case {
        int w, h, outW, outH;
    } cases[] = {
        {3000, 2000, 1024, 683}, {2000, 3000, 683, 1024}, {1024, 800, 1024, 800}, {500, 400, 500, 400}};
    for (const auto& c : cases) {
        auto out = PhotoPopRouter::scaledForEditor(plainPhoto(c.w, c.h));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(out->pixelHeight(), c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(out->scale(), 1.0);
    }
}

// The copy scaled while the picker closes is used only for the photo it was made of.
TEST_F(EditorRouters, ThePopEditorGetsThePhotoScaledAheadOnlyForThatPhoto) {
    auto picked = plainPhoto(3000, 2000);
    auto other = plainPhoto(2000, 3000);
    for (bool samePhoto : {true, false}) {
        SCOPED_TRACE(samePhoto ? "the photo scaled ahead" : "another photo");
        auto router = std::make_shared<PhotoPopRouter>();
        router->photoAhead(picked);
        h.settle();
        router->routingViewController(home, mediaInfo(samePhoto ? picked : other, 1));
        h.advance(1);
        auto editor = std::dynamic_pointer_cast<PhotoPopViewController>(nav->topViewController());
        ASSERT_TRUE(editor && editor->image);
        EXPECT_EQ(editor->image->pixelWidth(), samePhoto ? 1024 : 683);
        EXPECT_EQ(editor->image->pixelHeight(), samePhoto ? 683 : 1024);
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
}

TEST_F(EditorRouters, FreeStorageCheckAtTheCropStep) {
    struct Case {
        std::uint64_t freeBytes;
        bool passes;
    } cases[] = {{199ull << 20, false}, {(200ull << 20) - 1, false}, {200ull << 20, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeBytes));
        platform::foundation::Sandbox::setFreeSpaceOverride(c.freeBytes);
        auto router = std::make_shared<CropRouter>(std::make_shared<TintoraRouter>());
        EXPECT_EQ(router->checkAvailability(), c.passes);
        router->routingViewController(home, mediaInfo(plainPhoto(64, 48)));
        h.advance(1);
        if (c.passes) {
            EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home", "CropViewController"}));
            EXPECT_FALSE(alertOn(home));
        } else {
            EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
            auto alert = alertOn(home);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "iPhone Storage Full");
            EXPECT_EQ(alert->message(), "You do not have enough storage to create a new project.");
            EXPECT_EQ(alert->overrideUserInterfaceStyle, ui::UserInterfaceStyle::Dark);
            ASSERT_EQ(alert->actions().size(), 1u);
            EXPECT_EQ(alert->actions()[0]->title(), "OK");
            alert->dismissViewController(false);
        }
        nav->setViewControllers({nav->viewControllers()[0], home});
        h.advance(1);
    }
}

} // namespace
} // namespace tintora::routertest
