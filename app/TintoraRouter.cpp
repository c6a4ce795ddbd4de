#include "app/TintoraRouter.h"

#include "app/MaskGeneratorProvider.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/ProgressHUD.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/ProjectStateChangeListener.h"
#include "routing/AppStoryboard.h"
#include "routing/NewProjectType.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/TNCanvasViewGL.h"
#include "selectivecolor/TNEditingViewController.h"
#include "ui/StandardAlerts.h"

#include <utility>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

namespace {
constexpr double kStillPoll = 1.0 / 60;
constexpr double kStillWaitAtMost = 2.0;
// Between the canvas's stores being made and the canvas: more than one frame of any host
// (the headless host steps 50 ms at a time).
constexpr double kSpreadGap = 0.1;

// Runs `work` on the main thread on a frame in which nothing moves on screen (the picker
// sliding away, the crop step sliding in), or after kStillWaitAtMost seconds of waiting for
// one. Work made ahead costs the main thread a few hundred milliseconds on a software
// driver; done during a slide, it stops the slide it is meant to save frames for.
void whenStill(std::function<void()> work, double waited = 0) {
    fnd::dispatch::main().after(kStillPoll, [work = std::move(work), waited]() mutable {
        if (ui::AnimationEngine::shared().isAnimatingAnything() && waited < kStillWaitAtMost)
            whenStill(std::move(work), waited + kStillPoll);
        else
            work();
    });
}
} // namespace
using platform::graphics::ImagePtr;

void TintoraRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                          const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    if (!RoutingInfo::hasMedia(info)) {
        EventTracker::tagEvent(
            AnalyticsEvent::kProjectStarted,
            fnd::Dictionary{{EventAttributeKey::kNew, "NO"},
                            {RoutingKey::kType, newProjectTypeName(NewProjectType::Tintora)}});
        pushEditor(nullptr, info);
        return;
    }
    auto image = RoutingInfo::mediaImageOf(info);
    if (!image || !presenting) {
        // A "media" that is no photo cannot start a project: say so.
        if (presenting) StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    if (ProjectManager::shared().savingUnavailableReason()) {
        // The new project could not be stored: say why before the mask is worked out.
        StandardAlerts::showSavingUnavailableAlert(*presenting,
                                                   ProjectManager::shared().savingUnavailableMessage());
        return;
    }
    auto view = presenting->view();
    auto hud = ui::ProgressHUD::create(view.get(), kProgressText);
    view->addSubview(hud);
    hud->showAnimated(true);

    // The mask, the photo's stored form (on a background queue) and the canvas's GL stores (on
    // the main thread) are made side by side; the last of the first two to finish goes on.
    struct Join {
        int pending = 2;
        ImagePtr mask;
        std::optional<MaskGeneratorError> error;
        ImagePtr storedForm;
    };
    auto join = std::make_shared<Join>();
    // The mask and the stored form, started now unless they were when the photo was first
    // known (as the picker closed, at the crop step): the generator that segmented the photo
    // ahead hands over that mask.
    photoAhead(image);
    auto ahead = std::exchange(m_ahead, nullptr);
    if (ahead) {
        ahead->handedOver = true;
        // The user waits for the editor now: its stores are made while the mask is.
        reserveStores(ahead, image->size());
    }
    auto arrive = [hud, image, info, presenting, join, ahead] {
        if (--join->pending > 0) return;
        // The subject finder gives nothing for some photos it can read (one only a few pixels
        // across): as with a mask it is unsure of, the editor starts from the plain photo (a
        // mask that is all background).
        if (!join->mask && join->error == MaskGeneratorError::unsupportedImage && image &&
            image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            fnd::log::info(
                "TintoraRouter: the subject finder could not read the photo; it opens without a subject");
            const auto w = image->pixelWidth(), h = image->pixelHeight();
            join->mask = platform::graphics::Image::create(
                w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255));
            join->error.reset();
        }
        if (join->error || !join->mask) {
            hud->hideAnimated(true);
            // A completion with neither mask nor error is reported like an error.
            std::optional<platform::services::ServiceError> e;
            if (join->error) e = toError(*join->error);
            StandardAlerts::showErrorAlertWithError(*presenting, e);
            return;
        }
        auto& manager = ProjectManager::shared();
        auto project = manager.createProjectForType(ProjectTypeTintora);
        if (!project) {
            // No project to edit: the editor would open on nothing.
            hud->hideAnimated(true);
            StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
            return;
        }
        project->setOriginalImage(image);
        EventTracker::tagEvent(
            AnalyticsEvent::kProjectStarted,
            fnd::Dictionary{{EventAttributeKey::kNew, "YES"},
                            {RoutingKey::kType, newProjectTypeName(NewProjectType::Tintora)}});
        hud->hideAnimated(false);
        pushEditor(join->mask, info, image, join->storedForm, ahead);
        // The home screen's cell for the new project is told of once the editor's slide has
        // begun: the cell's picture is scaled from the photo on this thread, and the slide,
        // timed from its start, need not wait for it.
        if (auto listener = manager.projectStateChangeListener()) listener->projectCreatedWithImage(image);
    };
    if (!maskGenerator) maskGenerator = MaskGeneratorProvider::make();
    maskGenerator->generateMaskWith(
        image, kRequireFace,
        [join, arrive](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            fnd::dispatch::main().async([join, arrive, mask, error] {
                join->mask = mask;
                join->error = error;
                arrive();
            });
        },
        kThreshold);
    auto storedFormIn = [join, arrive](ImagePtr stored) {
        join->storedForm = std::move(stored);
        arrive();
    };
    // Without one (nothing was started), the editor makes the stored form itself.
    if (ahead)
        ahead->stored.whenReady(storedFormIn);
    else
        storedFormIn(nullptr);
}

void TintoraRouter::photoAhead(const ImagePtr& image) {
    if (!image) {
        // The photo will not come: its canvas, stored form and mask are let go.
        m_ahead.reset();
        if (maskGenerator) maskGenerator->dropAhead();
        return;
    }
    if (ProjectManager::shared().savingUnavailableReason()) return;
    // Heard of again (from the picker, then the crop step): already under way.
    if (m_ahead && m_ahead->photo.lock() == image) return;
    auto ahead = std::make_shared<Ahead>();
    ahead->photo = image;
    m_ahead = ahead;
    std::weak_ptr<Ahead> weakAhead = ahead;
    maskGenerator = MaskGeneratorProvider::make();
    maskGenerator->segmentAhead(image, kRequireFace, kThreshold, [weakAhead](const ImagePtr& answer) {
        if (auto a = weakAhead.lock()) {
            a->mask = answer;
            if (a->stored.ready()) makeCanvasWhenStill(weakAhead);
        }
    });
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([ahead, image] {
        auto stored = TNEditingViewController::uprightStoredForm(image);
        fnd::dispatch::main().async([ahead, stored] {
            ahead->stored.set(stored);
            // A routing that took the stored form already makes its own canvas.
            makeCanvasWhenStill(ahead);
        });
    });
    // The canvas's photo-sized GL stores, made in the background beside the mask and the
    // stored form; the editor then finds them made. Heard of from the picker, that is while
    // the picker slides away: started once the slide is over.
    whenStill([weakAhead, size = image->size()] {
        if (auto a = weakAhead.lock(); a && !a->handedOver) reserveStores(a, size);
    });
}

void TintoraRouter::reserveStores(const std::shared_ptr<Ahead>& ahead, platform::graphics::Size size) {
    if (ahead->reserving || ahead->reserved) return;
    ahead->reserving = true;
    std::weak_ptr<Ahead> weakAhead = ahead;
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([weakAhead, size] {
        TNCanvasViewGL::prepareForSize(size);
        fnd::dispatch::main().async([weakAhead] {
            if (auto a = weakAhead.lock()) {
                a->reserved = true;
                a->reservedAt = fnd::RunLoop::main().now();
            }
        });
    });
}

void TintoraRouter::makeCanvasWhenStill(const std::weak_ptr<Ahead>& weakAhead, int chain) {
    if (chain == 0) {
        // Asked again (the stored form and the mask each ask as they come in): the newest
        // request goes on alone, so no frame makes two slices.
        auto a = weakAhead.lock();
        if (!a) return;
        chain = ++a->canvasChain;
    }
    whenStill([weakAhead, chain] {
        auto a = weakAhead.lock();
        if (!a || a->canvasChain != chain || a->handedOver || !a->stored.ready()) return;
        // Once the stores are made (the canvas then takes them), and not on the frame that
        // heard of it: the canvas's first slice comes a frame later.
        if (!a->reserved || fnd::RunLoop::main().now() < a->reservedAt + kSpreadGap) {
            makeCanvasWhenStill(weakAhead, chain);
            return;
        }
        // A slice a frame: a tap between two (a Skip) is answered, not kept waiting.
        if (a->makeCanvasWhenReady(a->stored.value())) makeCanvasWhenStill(weakAhead, chain);
    });
}

bool TintoraRouter::Ahead::makeCanvasWhenReady(const ImagePtr& storedForm) {
    if (canvas) return false;
    if (!build) {
        // Begun without the mask: what needs none is made while the mask is worked out.
        if (!storedForm) return false;
        auto image = photo.lock();
        if (!image) return false;
        build = TNEditingViewController::beginCanvas(image, storedForm, mask);
        if (!build) return false;
    }
    if (mask) build->setMask(mask);
    build->step();
    // Waiting for the mask, the series of frames ends: the mask's arrival starts another.
    if (build->waitingForMask()) return false;
    if (!build->done()) return true;
    canvas = std::exchange(build, nullptr)->finish();
    return false;
}

std::shared_ptr<TNCanvasViewGL> TintoraRouter::Ahead::takeCanvas() {
    if (build) canvas = std::exchange(build, nullptr)->finish();
    return std::exchange(canvas, nullptr);
}

std::shared_ptr<TNCanvasViewGL> TintoraRouter::canvasAhead() const {
    return m_ahead ? m_ahead->canvas : nullptr;
}

void TintoraRouter::pushEditor(const ImagePtr& mask, const vrnkit::VRObjectPtr& info, const ImagePtr& photo,
                               const ImagePtr& storedForm, const std::shared_ptr<Ahead>& ahead) {
    // A canvas made ahead and not finished yet is finished first, its drawing off the main
    // thread: the editor opens on it once it is made.
    if (ahead && ahead->build && !ahead->build->done()) {
        // Begun before the mask was in: it takes this one, or, with none, is let go.
        if (!ahead->build->hasMask()) {
            if (mask) {
                ahead->mask = mask;
                ahead->build->setMask(mask);
            } else {
                ahead->build.reset();
            }
        }
        if (ahead->build) {
            ahead->build->finishThen(
                [mask, info, photo, storedForm, ahead] { pushEditor(mask, info, photo, storedForm, ahead); });
            return;
        }
    }
    auto editor = std::dynamic_pointer_cast<TNEditingViewController>(
        sceneForIdiom(kStoryboardName, kSceneIdentifier, kSceneIdentifierPad));
    if (!editor) {
        fnd::log::error("TintoraRouter: the selective-colour editor scene is missing");
        return;
    }
    const long replace = RoutingInfo::replaceNumberOr(info, kDefaultReplaceNumber);
    editor->setLaunch(ProjectManager::shared().editorLaunch(RoutingInfo::mediaImageOf(info), replace));
    editor->setSegmentationMask(mask);
    if (photo && storedForm) editor->setPreparedStoredForm(photo, storedForm);
    // The editor takes the canvas only if it was made from this very stored form and mask.
    if (ahead)
        if (auto canvas = ahead->takeCanvas())
            editor->setPreparedCanvas(std::move(canvas), ahead->stored.value(), ahead->mask);
    AppStoryboard::storyboard().pushToLast(editor, replace);
}

} // namespace tintora
