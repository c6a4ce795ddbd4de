/*
 * Builds the tool views into hosts kept by the outlets, then moves panels between the bottom edge
 * of their host, when shown, and a hidden place below it. The outlets are held weakly, and the
 * methods do nothing once they are gone. The build methods come before restoreTools, which uses
 * the tools without checking them. The outlets' viewWillDissmissPanel carries the panel shown last
 * from one present call to the next, where it is faded out.
 */
#include "photoeditor/PhotoEditToolPanels.h"

#include "projects/services/PhotoEditorProject.h"

#include "platform/ui/Application.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;

void PhotoEditToolPanels::buildFilterPanel(const ImagePtr& original,
                                           const std::shared_ptr<PhotoFilterViewDelegate>& delegate) {
    auto o = m_outlets.lock();
    if (!o) return;
    o->viewPhotoFilter = PhotoFilterView::create(o->viewFilterPanel->bounds());
    o->viewPhotoFilter->setCustomDelegate(delegate);
    o->viewPhotoFilter->initPhotoFilterView();
    o->viewFilterPanel->addSubview(o->viewPhotoFilter);
    // The image is set before the thumbnails are reset, as they are drawn from it.
    o->viewPhotoFilter->originalImage = original;
    o->viewPhotoFilter->resetThumbImage();
}

void PhotoEditToolPanels::buildAdjustmentPanels(const ImagePtr& original,
                                                const std::shared_ptr<PhotoEditorProject>& project,
                                                const std::shared_ptr<TuneViewDelegate>& tuneDelegate,
                                                TabBarManagerDelegate* toolDelegate,
                                                double curvePanelHeight) {
    auto o = m_outlets.lock();
    if (!o) return;
    // Tune.
    o->tuneView = TuneView::create(
        ui::Rect(0, 0, o->viewTunePanel->bounds().width(), o->viewTunePanel->bounds().height()));
    // The tools borrow the chain and the edit values as raw pointers. Both belong to the outlets,
    // so neither may be replaced or destroyed while a tool can still use it.
    o->tuneView->peAllEditManager = o->peAllEditManager.get();
    o->tuneView->editParams = &o->editParams;
    o->tuneView->project = project;
    o->tuneView->setCustomDelegate(tuneDelegate);
    o->tuneView->initializeElements();
    o->viewTunePanel->addSubview(o->tuneView);
    // Curves, vignette, lens blur.
    const double cw = o->viewPEPanelContainer->bounds().width(),
                 ch = o->viewPEPanelContainer->bounds().height();
    // A top edge at the container's height puts the panel just out of sight. With a container 200
    // high and a curve panel of 150, the frame starts at y 200, and present later moves it to 50.
    o->viewCurveTunePanel = ui::View::create(ui::Rect(0, ch, cw, curvePanelHeight));
    o->curveTuneManager = std::make_unique<CurveTuneManager>();
    o->curveTuneManager->addCurveToneControllerInView(o->viewCurveTunePanel, original, toolDelegate);
    o->curveTuneManager->setPEAllEditManager(o->peAllEditManager.get(), &o->editParams);
    o->curveTuneManager->initializeFilters();
    o->viewPEPanelContainer->addSubview(o->viewCurveTunePanel);
    o->viewVignettePanel = ui::View::create(ui::Rect(0, ch, cw, ch));
    o->viewPEPanelContainer->addSubview(o->viewVignettePanel);
    o->vignetteManager = std::make_unique<VignetteManager>();
    o->vignetteManager->addVignetteControllerInView(o->viewVignettePanel, original, toolDelegate);
    // The manager gets its controller first, then the chain, and only then sets up its filter.
    // Curves and lens blur follow the same order.
    o->vignetteManager->setPEAllEditManager(o->peAllEditManager.get(), &o->editParams);
    o->vignetteManager->configVignetteFilter();
    o->viewLensBlurPanel = ui::View::create(ui::Rect(0, ch, cw, ch));
    o->viewPEPanelContainer->addSubview(o->viewLensBlurPanel);
    o->lensBlurManager = std::make_unique<LensBlurManager>();
    o->lensBlurManager->addLensBlurControllerInView(o->viewLensBlurPanel, original, toolDelegate);
    o->lensBlurManager->setPEAllEditManager(o->peAllEditManager.get(), &o->editParams);
    o->lensBlurManager->configFilters();
}

void PhotoEditToolPanels::restoreTools(const PhotoEditorProject& project) {
    auto o = m_outlets.lock();
    if (!o) return;
    // False moves the sliders to their stored values without applying them.
    o->tuneView->updateSliderValuesAndShouldApply(false);
    o->curveTuneManager->setCurveTunes(project.getCurveTunes());
    o->lensBlurManager->setLensBlurControls(project.getLensBlurControls());
    o->vignetteManager->setVignettes(project.getVignettes());
    auto filter = project.filter;
    // Filter index 0 is treated as no filter, so the flag and the grid's selection stay untouched.
    if (filter && filter->filterIndex != 0) {
        // The restored look goes into the chain without running it: the screen runs the chain
        // once, shortly after it appears, with everything restored.
        m_restoringLook = true;
        o->viewPhotoFilter->filterSelected(filter->filterIndex, filter->categoryIndex);
        // The flag covers only calls made from inside filterSelected; a callback arriving later
        // sees false.
        m_restoringLook = false;
        // The grid's own record of the chosen cell is set by hand to match: filter 5 gives 5 here
        // and the path (0, 5).
        o->viewPhotoFilter->filterCollectionView->intDeSelectedCell = filter->filterIndex;
        o->viewPhotoFilter->filterCollectionView->lastSelectedPath =
            ui::IndexPath(0, int(filter->filterIndex));
        o->viewPhotoFilter->selectCategory(filter->categoryIndex, true);
    }
}

// Entries are null for panels not yet made, and all seven are null once the outlets are gone, so
// callers must skip nulls. The pointers are borrowed from the outlets.
std::array<ui::View*, 7> PhotoEditToolPanels::allPanels() const {
    auto o = m_outlets.lock();
    if (!o) return {};
    return {o->viewPhotoFilter.get(),  o->tuneView.get(),           o->viewTextPanel.get(),
            o->artworksPanel.get(),    o->viewCurveTunePanel.get(), o->viewVignettePanel.get(),
            o->viewLensBlurPanel.get()};
}

void PhotoEditToolPanels::hideAllBelow(double areaHeight) {
    for (auto* panel : allPanels()) {
        if (!panel) continue;
        auto f = panel->frame();
        // The left edge is also put back to 0 here, whereas dismissAllPanelsFor keeps each panel's
        // x.
        panel->setFrame(ui::Rect(0, areaHeight, f.width(), f.height()));
        panel->setHidden(true);
    }
}

// Raises the panel, slides it in, and tidies up the others only when the slide has finished. The
// panel must not be null, and a shared pointer must own it, because shared_from_this is called on
// it.
void PhotoEditToolPanels::present(ui::View* panel, bool animated) {
    auto o = m_outlets.lock();
    auto root = m_root.lock();
    if (!o || !root) return;
    if (auto host = panel->superview()) {
        host->bringSubviewToFront(panel->shared_from_this());
        if (auto hostParent = host->superview()) hostParent->bringSubviewToFront(host->shared_from_this());
    }
    // The bars are raised after the panel's host, so they stay on top of the panel sliding up.
    root->bringSubviewToFront(o->photoEditingToolBar);
    if (o->topView) root->bringSubviewToFront(o->topView);
    if (o->bottomView) root->bringSubviewToFront(o->bottomView);
    panel->setHidden(false);
    auto& app = ui::Application::shared();
    // Must be matched by the end call in the completion, or touches would stay off.
    app.beginIgnoringInteractionEvents();
    auto panelPtr = panel->shared_from_this();
    // Copied now because the completion overwrites the outlet with the new panel.
    auto previous = o->viewWillDissmissPanel;
    auto canvas = o->vrZoomableView;
    std::weak_ptr<PhotoEditToolPanels> weak = weak_from_this();
    // Without animation the same path runs with a duration of 0, so the clean-up is shared.
    ui::View::animateWithDuration(
        animated ? 0.3 : 0.0, 0.0, 1.0, 0.0, ui::AnimationOptionCurveEaseOut,
        [panelPtr, previous, canvas] {
            // Aligns the panel's bottom with its host's: a host 300 high and a panel of 120 give y
            // 180.
            const double hostHeight = panelPtr->superview() ? panelPtr->superview()->bounds().height() : 0;
            auto f = panelPtr->frame();
            panelPtr->setFrame(ui::Rect(f.x(), hostHeight - f.height(), f.width(), f.height()));
            if (previous && previous != panelPtr) previous->setAlpha(0);
            canvas->setHidden(false);
        },
        [weak, panelPtr, previous](bool) {
            auto s = weak.lock();
            auto outlets = s ? s->m_outlets.lock() : nullptr;
            if (outlets) {
                // The other panels are hidden before the previous one gets its alpha back, so it
                // does not flash up again but is opaque when next shown.
                s->dismissAllPanelsFor(panelPtr.get());
                if (previous) previous->setAlpha(1);
                outlets->viewWillDissmissPanel = panelPtr;
            }
            // Outside the check above, so touches come back even if this object or its outlets
            // went away during the slide.
            ui::Application::shared().endIgnoringInteractionEvents();
        });
}

// Passing null hides all the panels. Each one moves down to the container's height and keeps its x
// and size; with a container 200 high, a panel at y 50 goes to 200.
void PhotoEditToolPanels::dismissAllPanelsFor(ui::View* keep) {
    auto o = m_outlets.lock();
    if (!o) return;
    const double containerHeight = o->viewPEPanelContainer->bounds().height();
    for (auto* panel : allPanels()) {
        if (!panel || panel == keep) continue;
        auto f = panel->frame();
        panel->setFrame(ui::Rect(f.x(), containerHeight, f.width(), f.height()));
        panel->setHidden(true);
    }
}

} // namespace tintora
