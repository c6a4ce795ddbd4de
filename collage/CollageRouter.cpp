/*
 * Carries a collage route to the editor scene along one of two paths. A new project is created and
 * set up in a single synchronous pass. A resume is asynchronous: photo callbacks and a timer fill
 * one shared load record, whose completion rebuilds the document, may show an alert and then
 * pushes. Both paths write the template type, layout number and grid selection into the shared
 * COLDataController first, hand the editor its launch data next and push it last, so the editor
 * finds its state ready.
 */
#include "collage/CollageRouter.h"

#include "collage/COLDataController.h"
#include "collage/COLEditingViewController.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "projects/services/CollageProject.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/ProjectStateChangeListener.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

#include <string>
#include <unordered_map>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
namespace photos = platform::photos;
using platform::graphics::ImagePtr;

namespace {

// The photos of one resume as they arrive. Each slot is answered once: by its image, by
// the library's failure or by the timeout; the last answer finishes the resume.
struct CollageResumeLoad {
    // The saved properties in document order; images and answered run parallel to them, so index k
    // means the same photo in all three.
    std::vector<std::shared_ptr<COLImageProperty>> records;
    std::vector<ImagePtr> images;
    std::vector<bool> answered;
    // Slots still waiting. It must start at the number of records, because answer() finishes the
    // load when the countdown reaches zero.
    std::size_t pending = 0;
    // Set once a slot ends without an image; it decides whether the user is told before the editor
    // opens.
    bool missing = false;
    bool finished = false;
    std::function<void()> onFinished;

    // A second answer for a slot, or one that comes after the timeout, is dropped here, so a late
    // photo cannot count down twice or change a finished load. With three slots, answers for 0 and
    // 2 leave pending at 1, and the answer for 1 finishes.
    void answer(std::size_t k, const ImagePtr& image) {
        if (finished || k >= answered.size() || answered[k]) return;
        answered[k] = true;
        images[k] = image;
        if (!image) missing = true;
        if (--pending == 0) finish();
    }
    // Photos that did arrive are kept. If slot 1 of three has its image, slots 0 and 2 are closed
    // with null images, missing becomes true and the load finishes with that one photo.
    void expire() {
        if (finished) return;
        for (std::size_t k = 0; k < answered.size(); ++k)
            if (!answered[k]) {
                answered[k] = true;
                missing = true;
            }
        pending = 0;
        finish();
    }
    // The flag is set before the callback runs, so nothing the callback triggers can finish the
    // load again. Moving the callback into a local lets its captures (router, project, progress
    // view) go when this returns, even though the timer may hold the load for longer.
    void finish() {
        if (finished) return;
        finished = true;
        auto done = std::move(onFinished);
        onFinished = nullptr;
        if (done) done();
    }
};

// Yields null when the scene is not the collage editor, so callers test the result before using
// it.
std::shared_ptr<COLEditingViewController> collageEditorScene() {
    return std::dynamic_pointer_cast<COLEditingViewController>(Router::sceneForIdiom(
        COLEditingViewController::kStoryboardName, COLEditingViewController::kSceneIdentifier,
        COLEditingViewController::kSceneIdentifierPad));
}

// Looks the layout up under the document's current layout type, so that type has to be right
// before this is called. Without a store the selection is left as it was.
void collageSelectGridLayout(const std::shared_ptr<COLDataController>& doc, std::int64_t number) {
    if (auto store = doc->getCollageLayoutTemplates())
        store->setSelectedLayoutInfo(store->getLayoutInfoForLayoutType(doc->getSelectedLayoutType(),
                                                                       static_cast<std::int32_t>(number)));
}

} // namespace

void CollageRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                          const vrnkit::VRObjectPtr& info) {
    if (!presenting) return;
    // Checked ahead of both paths, so a refused route creates no project and leaves the document
    // untouched.
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    // The presence of an index decides, not its value: position 0 is a valid strip position and
    // starts a new project.
    if (RoutingInfo::indexOf(info))
        startNewProject(presenting, info);
    else
        resumeProject(presenting, info);
}

// Builds a new animator for each transition, so no state carries over from a push to the later
// pop. Any operation other than a push gets the non-presenting direction.
std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
CollageRouter::navigationControllerAnimationControllerForOperation(ui::NavigationController*,
                                                                   ui::NavigationOperation op,
                                                                   const ui::ViewControllerPtr&,
                                                                   const ui::ViewControllerPtr&) {
    auto animator = std::make_shared<AllProjectsTransitioningAnimator>();
    animator->setIsViewControllerPresenting(op == ui::NavigationOperation::Push);
    return animator;
}

void CollageRouter::startNewProject(const ui::ViewControllerPtr& presenting,
                                    const vrnkit::VRObjectPtr& info) {
    const auto position = RoutingInfo::indexOf(info).value_or(0);
    auto& manager = ProjectManager::shared();
    auto project = manager.createProjectForType(ProjectTypeCollage);
    // Creation can fail because saving is unavailable, which has its own message, or for another
    // reason, which gets the general error alert. The document has not been changed at this point.
    if (!project) {
        if (manager.savingUnavailableReason())
            StandardAlerts::showSavingUnavailableAlert(*presenting,
                                                       ProjectManager::shared().savingUnavailableMessage());
        else
            StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    const ImagePtr thumb = RoutingInfo::mediaImageOf(info);
    if (thumb) project->setThumbImage(thumb);
    auto doc = COLDataController::shared();
    // A strip position is not a layout number. It is first resolved to a template type, and the
    // type then decides whether the shape or the grid numbering gives the number.
    const auto type = doc->getTemplateTypeForIndex(position);
    doc->setSelTemplateType(type);
    const auto number = type == CollageTemplateTypeShape ? doc->getShapeNoForIndex(position)
                                                         : doc->getLayoutNoForIndex(position);
    doc->setSelectedLayoutNo(number);
    // The layout type is used as the document already holds it; unlike a resume, this path does
    // not set it.
    collageSelectGridLayout(doc, number);
    if (auto listener = manager.projectStateChangeListener()) listener->projectCreatedWithImage(thumb);
    EventTracker::tagEvent(AnalyticsEvent::kProjectStarted,
                           fnd::Dictionary{{EventAttributeKey::kNew, "YES"},
                                           {RoutingKey::kType, newProjectTypeName(NewProjectType::Collage)}});
    // Falls back to 1 here but to 0 in a resume; the same number goes to the launch data and to
    // the push.
    const long replace = RoutingInfo::replaceNumberOr(info, 1);
    auto editor = collageEditorScene();
    if (!editor) {
        fnd::log::error("CollageRouter: the collage editor scene is missing");
        return;
    }
    editor->setLaunch(EditorLaunch{project, thumb, ProjectTypeCollage, replace});
    // Set before the push, so the navigation controller can ask this router for the animator of
    // that very transition. shared_from_this needs the router to be owned by a shared_ptr.
    if (auto* nav = presenting->navigationController())
        nav->delegate = std::static_pointer_cast<CollageRouter>(shared_from_this());
    AppStoryboard::storyboard(COLEditingViewController::kStoryboardName).pushToLast(editor, replace);
}

void CollageRouter::resumeProject(const ui::ViewControllerPtr& presenting, const vrnkit::VRObjectPtr& info) {
    // Tagged before the project is looked up, so an attempt that ends in the error alert is
    // counted too.
    EventTracker::tagEvent(AnalyticsEvent::kProjectStarted,
                           fnd::Dictionary{{EventAttributeKey::kNew, "NO"},
                                           {RoutingKey::kType, newProjectTypeName(NewProjectType::Collage)}});
    auto project = ProjectManager::shared().activeProjectAs<CollageProject>();
    if (!project) {
        StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
        return;
    }
    auto view = presenting->view();
    // Hidden again only in the load's completion, so each way the load can end has to go through
    // finish().
    auto hud = ui::ProgressHUD::create(view.get(), kProgressText);
    view->addSubview(hud);
    hud->showAnimated(true);

    auto load = std::make_shared<CollageResumeLoad>();
    load->records = project->getArrMediaProperty();
    load->images.resize(load->records.size());
    load->answered.assign(load->records.size(), false);
    load->pending = load->records.size();

    auto self = std::static_pointer_cast<CollageRouter>(shared_from_this());
    const long replace = RoutingInfo::replaceNumberOr(info, 0);
    // Held weakly because the screen may go away while photos load. The editor is then still
    // pushed, but without this router being set as navigation delegate.
    std::weak_ptr<ui::ViewController> weakPresenting = presenting;
    // The load calls this itself, so it holds the load weakly: the photo requests and the
    // timeout own the load, and the load's own callback is no cycle.
    std::weak_ptr<CollageResumeLoad> weakLoad = load;
    load->onFinished = [self, weakLoad, project, hud, weakPresenting, replace] {
        auto load = weakLoad.lock();
        if (!load) return;
        auto doc = COLDataController::shared();
        // Emptied only now, when all slots are answered, so the document stays as it was while
        // loading. Starting from empty also makes the photo added in round k sit at index k, which
        // the lookup below relies on.
        doc->removeAllMediaProperty();
        const ImagePtr placeholder = ImageEffects::vrn_imageWithName(kMissingImageName, fnd::Bundle::main());
        for (std::size_t k = 0; k < load->records.size(); ++k) {
            const auto& r = load->records[k];
            const ImagePtr image = load->images[k] ? load->images[k] : placeholder;
            // The saved identifier is passed even with the placeholder image, so the entry still
            // names the photo it stood for.
            doc->addImagePropertyWithURL(r->url, image);
            auto item = doc->getMediaPropertyByIndex(static_cast<std::int32_t>(k));
            if (!item) continue;
            item->boolGetBlurImage = r->boolGetBlurImage;
            item->boolOrientationModified = r->boolOrientationModified;
            item->boolGetLayoutImgForCell = r->boolGetLayoutImgForCell;
            item->intFilter = r->intFilter;
            item->intCategory = r->intCategory;
            item->iViewID = r->iViewID;
            item->flHue = r->flHue;
            item->flSaturation = r->flSaturation;
            item->flBrightness = r->flBrightness;
            item->flContrast = r->flContrast;
            item->imageOrientation = r->imageOrientation;
            // Only 0 to 7 are cast to an orientation; with any other saved value the modified
            // image stays as adding the photo left it.
            if (item->imgImage && r->imageOrientation >= 0 && r->imageOrientation < 8)
                item->imgImageMod = item->imgImage->withOrientation(
                    static_cast<platform::graphics::Orientation>(r->imageOrientation));
        }
        hud->hideAnimated(true);
        // Copied out because the load may be gone by the time the user answers the alert.
        const bool missing = load->missing;
        // Runs either at once or later from the alert's button, so it captures by value and
        // fetches the shared document afresh.
        auto push = [self, project, weakPresenting, replace, missing] {
            auto doc = COLDataController::shared();
            // The layout type is the number of photos, placeholders included: five records with
            // two missing still give type 5. It must be set before the grid layout is selected
            // below, which looks it up by this type.
            doc->setSelectedLayoutType(doc->getMediaPropertyCount());
            const auto type = static_cast<std::int32_t>(project->getTempType());
            doc->setSelTemplateType(type);
            std::int64_t number = project->getLayoutNo();
            // A shape layout is found again by the identity its capture carries; projects
            // saved without one keep their number.
            if (type == CollageTemplateTypeShape)
                number = doc->shapeNumberForCreativeLayoutInfo(project->getCreativeLayoutInfo(), number);
            doc->setSelectedLayoutNo(number);
            collageSelectGridLayout(doc, number);
            auto editor = collageEditorScene();
            if (!editor) return;
            editor->setLaunch(EditorLaunch{project, nullptr, ProjectTypeCollage, replace});
            editor->setCollageProject(project);
            editor->setResumedWithMissingMedia(missing);
            if (auto presenting = weakPresenting.lock())
                if (auto* nav = presenting->navigationController()) nav->delegate = self;
            AppStoryboard::storyboard(COLEditingViewController::kStoryboardName).pushToLast(editor, replace);
        };
        if (!load->missing) {
            push();
            return;
        }
        auto alert =
            ui::AlertController::create(kMissingTitle, kMissingMessage, ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(kMissingAction, ui::AlertActionStyle::Default,
                                                 [push](const ui::AlertAction&) { push(); }));
        alert->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
        // With no screen to carry the alert there would be no button to continue from, so the
        // editor is pushed directly.
        if (auto visible = AppStoryboard::visibleViewController())
            visible->presentViewController(alert, true);
        else
            push();
    };

    // With no records answer() would not run and the countdown would not end, so the load is
    // finished by hand, before a timer is started.
    if (load->records.empty()) {
        load->finish();
        return;
    }
    // Not cancelled when the photos arrive in time: it keeps the load alive until it fires, and
    // expire() then returns at once.
    fnd::dispatch::main().after(kResumeRequestTimeout, [load] {
        if (!load->finished)
            fnd::log::warning("CollageRouter: some photos did not arrive in time and are shown as missing");
        load->expire();
    });
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::ImageRequestDeliveryMode::HighQualityFormat;
    options.resizeMode = photos::ImageRequestResizeMode::Exact;
    // Photos kept off the device may be downloaded, which can take long or stall; the timeout
    // above bounds that wait.
    options.networkAccessAllowed = true;
    // One fetch for every saved photo; each record then takes its asset by identifier.
    std::vector<std::string> urls;
    urls.reserve(load->records.size());
    for (const auto& r : load->records)
        urls.push_back(r->url);
    // Keyed by identifier because the fetch may return fewer assets than asked for, or in another
    // order. Two records naming the same photo find the same entry.
    std::unordered_map<std::string, photos::FetchResult<photos::Asset>::Ptr> assets;
    photos::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers(urls).enumerateObjects(
        [&assets](const photos::FetchResult<photos::Asset>::Ptr& a, std::size_t, bool*) {
            assets.emplace(a->localIdentifier(), a);
        });
    for (std::size_t k = 0; k < load->records.size(); ++k) {
        const auto found = assets.find(load->records[k]->url);
        auto asset = found == assets.end() ? nullptr : found->second;
        if (!asset) {
            fnd::log::warning("CollageRouter: a saved photo is no longer in the library");
            // Answering with null keeps the countdown right; merely skipping the record would hold
            // the editor back until the timeout. If this is the last open slot, the completion
            // runs right here, inside the loop.
            load->answer(k, nullptr);
            continue;
        }
        // Aspect fit keeps the proportions within the square: a 4000 by 3000 photo is asked for at
        // 1024 by 768.
        photos::ImageManager::defaultManager().requestImageForAsset(
            asset, {kResumeImageSide, kResumeImageSide}, photos::ContentMode::AspectFit, options,
            [load, k](ImagePtr image, const photos::ImageRequestInfo& requestInfo) {
                // A low-quality preview leaves the slot open for the final image; taking it would
                // close the slot and the better image would be dropped.
                if (requestInfo.degraded && image) return;
                if (!image)
                    fnd::log::warning(
                        "CollageRouter: a saved photo could not be loaded" +
                        (requestInfo.error ? ": " + requestInfo.error->message : std::string()));
                load->answer(k, image);
            });
    }
}

} // namespace tintora
