// Keeping the collage: the ten fields stored into the active collage project, the render
// of the canvas with its longer side at 2048 pixels, Save, Back and the background save,
// the values a resumed collage gets back, and the zoom-transition hooks.

#include "collage/COLEditingViewController.h"

#include "collage/CollageCompositor.h"
#include "collage/CollageEditorGeometry.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "projects/CollageProject.h"
#include "projects/ProjectManager.h"
#include "routing/RoutingInfo.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/services/BuildSettings.h"

#include <algorithm>
#include <vector>

namespace tintora {

namespace ui = platform::ui;
namespace dispatch = platform::foundation::dispatch;
namespace flog = platform::foundation::log;
using platform::graphics::ImagePtr;

void COLEditingViewController::restoreResumedCollage() {
    auto project = collageProject();
    if (!project) return;
    if (m_dataController->getSelTemplateType() == CollageTemplateTypeGrid) {
        if (auto info = project->getLayoutInfo(); info && m_colLayTemp) {
            m_colLayTemp->setSelectedLayoutInfo(info);
            m_dataController->updateOnlyResizableGridView();
        }
    }
    auto values = std::make_shared<COLViewBorderValue>();
    values->border = project->getBorderWidth();
    values->padding = project->getBorderPadding();
    values->cornerRadius = project->getBorderCornerRadius();
    const auto& palette = viewBorder->colColorPicker->arrCellColor;
    std::int64_t index = project->getBorderColorIndex();
    if (index < 0 || index >= static_cast<std::int64_t>(palette.size())) {
        // An index the palette does not have: start from white and keep it so.
        flog::warning("The collage's background colour is not in the palette; white is used");
        index = 0;
        if (auto active = activeCollageProject()) active->setBorderColorIndex(0);
    }
    values->colorIndex = index;
    values->color =
        palette.empty() ? platform::graphics::Color::white() : palette[static_cast<std::size_t>(index)];
    viewBorder->setBorderValues(values);
}

namespace {

// A view the compositor can stand in for: shown, opaque as a whole, neither turned nor
// scaled, with no outline of its own.
bool collagePlainView(const ui::View& v) {
    return !v.isHidden() && v.alpha() == 1 && v.transform().isIdentity() && v.borderWidth() <= 0 &&
           !v.maskPath && !v.maskView && v.shadow.opacity <= 0;
}

bool collageClearBackground(const ui::View& v) {
    return !v.backgroundColor() || v.backgroundColor()->alpha <= 0;
}

} // namespace

bool COLEditingViewController::saveRenderSize(int* width, int* height, double* k) const {
    auto container = viewContainerShadow;
    if (!container) return false;
    const ui::Size size = container->frame().size;
    const auto out = collagegeometry::outputSizeForContainer(size.width, size.height);
    const ui::Size inner = container->bounds().size;
    if (out.width <= 0 || out.height <= 0 || inner.width <= 0 || inner.height <= 0) return false;
    *width = static_cast<int>(out.width);
    *height = static_cast<int>(out.height);
    *k = std::max(out.width, out.height) / std::max(inner.width, inner.height);
    return true;
}

ImagePtr COLEditingViewController::renderCanvasDirectly() const {
    int w = 0, h = 0;
    double k = 0;
    if (!saveRenderSize(&w, &h, &k)) return nullptr;
    auto container = viewContainerShadow;
    auto canvas = viewMainLayoutContainer;
    auto grid = m_dataController ? m_dataController->viewResizeAbleGrid : nullptr;
    if (!canvas || !grid || m_dataController->getSelTemplateType() != CollageTemplateTypeGrid) return nullptr;
    // The canvas: the background colour over the whole container, the grid and nothing else
    // showing (the shape canvas hidden), no shadow or outline.
    const auto background = canvas->backgroundColor();
    if (!background || background->alpha < 1 || !collagePlainView(*canvas) || !collagePlainView(*container) ||
        canvas->cornerRadius() > 0 || container->cornerRadius() > 0 || !collageClearBackground(*container) ||
        container->subviews().size() != 1 || container->subviews()[0] != canvas ||
        canvas->frame() != container->bounds() || grid->superview() != canvas.get() ||
        !collagePlainView(*grid) || !collageClearBackground(*grid))
        return nullptr;
    for (const auto& v : canvas->subviews())
        if (v != grid && !v->isHidden()) return nullptr;
    // Only the cells, each a plain clip holding one image view (no lifted copy, no
    // selection outline or handles).
    if (grid->subviews().size() != grid->mArrAllCells.size()) return nullptr;
    std::vector<CollageCompositor::Cell> cells;
    cells.reserve(grid->mArrAllCells.size());
    for (const auto& cell : grid->mArrAllCells) {
        if (!cell || cell->superview() != grid.get() || !collagePlainView(*cell) ||
            !collageClearBackground(*cell))
            return nullptr;
        const auto& clip = cell->viewImgViewContainer;
        const auto& scroll = cell->viewScroll;
        const auto& image = cell->imgView;
        if (!clip || !scroll || !image || !image->image()) return nullptr;
        if (cell->viewBorder && !cell->viewBorder->isHidden()) return nullptr;
        for (const auto& v : cell->subviews())
            if (v != clip && v != cell->viewBorder) return nullptr;
        if (!collagePlainView(*clip) || !clip->clipsToBounds() || !collageClearBackground(*clip) ||
            clip->subviews().size() != 1 || clip->subviews()[0] != scroll)
            return nullptr;
        if (!collagePlainView(*scroll) || !collageClearBackground(*scroll) ||
            scroll->subviews().size() != 1 || scroll->subviews()[0] != image)
            return nullptr;
        // The photo may be zoomed (a scale) but not turned: turns live in its orientation.
        const auto t = image->transform();
        if (image->isHidden() || image->alpha() != 1 || t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0 ||
            image->contentMode != ui::ContentMode::ScaleToFill || !collageClearBackground(*image) ||
            !image->subviews().empty() || image->borderWidth() > 0 || image->maskPath || image->maskView)
            return nullptr;
        auto inOutput = [k](const ui::Rect& r) {
            return ui::Rect(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
        };
        CollageCompositor::Cell c;
        c.photo = image->image();
        c.clip = inOutput(clip->convertRectTo(clip->bounds(), container.get()))
                     .intersection(inOutput(scroll->convertRectTo(scroll->bounds(), container.get())));
        c.cornerRadius = clip->cornerRadius() * k;
        c.photoRect = inOutput(image->convertRectTo(image->bounds(), container.get()));
        c.gridSize = {image->bounds().width() * k, image->bounds().height() * k};
        cells.push_back(std::move(c));
    }
    return CollageCompositor::render(w, h, *background, cells);
}

ImagePtr COLEditingViewController::renderCanvasFromViews() {
    int w = 0, h = 0;
    double k = 0;
    if (!saveRenderSize(&w, &h, &k)) return nullptr;
    // The container is drawn straight at the output's pixel density rather than blown up by
    // a transform: each view's own content is rasterised at the scale it is drawn with, so
    // only this way do the photos keep their detail at 2048 pixels.
    ImagePtr drawn = m_dataController->getImageSnapShootOfView(viewContainerShadow, true, k);
    if (!drawn) return nullptr;
    // The shorter side may round up by a pixel: keep the truncated size.
    ImagePtr exact = drawn->pixelWidth() == w && drawn->pixelHeight() == h
                         ? drawn
                         : platform::graphics::ImageUtils::crop(drawn, platform::graphics::Rect(0, 0, w, h));
    return exact ? exact->withScale(1.0) : nullptr;
}

ImagePtr COLEditingViewController::getImageForSave() {
    if (!m_viewCollageParent) m_viewCollageParent = ui::View::create({0, 0, 375, 667});
    // A grid of photos is composed straight from the photos; anything else on the canvas
    // (a shape layout, a cell being moved) is drawn by its views.
    if (auto direct = renderCanvasDirectly()) return direct;
    return renderCanvasFromViews();
}

void COLEditingViewController::saveActiveCollageProjectDTO() {
    auto project = activeCollageProject();
    if (!project) return;
    auto values = viewBorder->borderValues();
    project->setLayoutNo(m_dataController->getSelectedLayoutNo());
    project->setTempType(m_dataController->getSelTemplateType());
    project->setLayoutInfo(m_dataController->getCurrentLayoutInfo());
    project->setCreativeLayoutInfo(m_dataController->getCurrentCreativeLayoutInfo());
    project->setBorderWidth(values->border);
    project->setBorderPadding(values->padding);
    project->setBorderCornerRadius(values->cornerRadius);
    project->setBorderBackgroundColor(values->color);
    project->setArrMediaProperty(m_dataController->getAllImageProperty());
    project->setBorderColorIndex(values->colorIndex);
}

void COLEditingViewController::btnSavePressed() {
    save(false);
}

void COLEditingViewController::btnBackPressed() {
    if (!RemoteConfigManager::sharedInstance().shouldShowFullScreenAdForPlacement(0)) {
        backPressedAction();
        return;
    }
    const std::string unit =
        platform::services::BuildSettings::shared()
            .value(platform::services::BuildSettings::kInterstitialAdUnitIDs)["EditorBackToMenu"]
            .toString();
    std::weak_ptr<COLEditingViewController> weak = selfPtr();
    InterstitialManager::sharedInstance().showPreloadedInterstitialForAdUnitID(unit, [weak](bool) {
        if (auto s = weak.lock()) s->backPressedAction();
    });
}

void COLEditingViewController::backPressedAction() {
    save(true);
}

void COLEditingViewController::save(bool isBack) {
    if (!isBack) {
        transitionFrameRect = ui::Rect(0, 0, 0, 0);
        m_dataController->resizeAbleGridViewDeselectCell();
        ImagePtr image = getImageForSave();
        transitionThumb = image;
        if (image)
            flog::info(flog::format("Save image size: {%d, %d}", image->pixelWidth(), image->pixelHeight()));
        saveActiveCollageProjectDTO();
        if (auto project = activeCollageProject()) project->save();
        auto router = makeSaveRouter ? makeSaveRouter() : nullptr;
        if (!router || !image) return;
        std::weak_ptr<COLEditingViewController> weak = selfPtr();
        // The media list is emptied only once the image was handed on: with photo access
        // refused the editor stays with all its photos, and a later save stores them.
        router->routingViewControllerAnimated(shared_from_this(), RoutingInfo::withMedia(image), true,
                                              [weak] {
                                                  auto s = weak.lock();
                                                  if (!s) return;
                                                  s->m_dataController->removeAllMediaProperty();
                                                  // The stored collage is complete: the emptied
                                                  // document must not overwrite it when the app
                                                  // goes to the background behind the sheet.
                                                  s->m_mediaReleased = true;
                                              });
        return;
    }
    if (m_leaving) return;
    m_leaving = true;
    transitionFrameRect = viewContainerShadow->frame();
    std::weak_ptr<COLEditingViewController> weak = selfPtr();
    dispatch::main().async([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_dataController->resizeAbleGridViewDeselectCell();
        auto project = s->activeCollageProject();
        ImagePtr image = s->getImageForSave();
        if (project && image) project->saveProjectImageOnMain(image);
        ImagePtr snapshot = s->m_dataController->getImageSnapShootOfView(s->viewContainerShadow, false);
        s->transitionThumb = snapshot;
        if (snapshot)
            flog::info(
                flog::format("Save image size: {%d, %d}", snapshot->pixelWidth(), snapshot->pixelHeight()));
        s->saveActiveCollageProjectDTO();
        if (project) project->save();
        auto router = s->makeBackRouter ? s->makeBackRouter() : nullptr;
        if (router) router->routingViewController(s, RoutingInfo::withMedia(snapshot));
        s->m_dataController->removeAllMediaProperty();
        s->m_mediaReleased = true;
    });
}

void COLEditingViewController::beforeBackgroundSave() {
    if (m_mediaReleased) return;
    m_dataController->resizeAbleGridViewDeselectCell();
    ImagePtr image = getImageForSave();
    if (auto project = activeCollageProject(); project && image) {
        project->saveThumbImageOnMain(image);
        project->saveProjectImageOnMain(image);
    }
    saveActiveCollageProjectDTO();
}

std::shared_ptr<TransitioningProperty> COLEditingViewController::getToTransitionView() {
    const bool zero = transitionFrameRect.size.width == 0 && transitionFrameRect.size.height == 0 &&
                      transitionFrameRect.origin.x == 0 && transitionFrameRect.origin.y == 0;
    return TransitioningProperty::create(
        transitionThumb, zero ? viewContainerShadow->frame() : transitionFrameRect, viewContainerShadow);
}
std::shared_ptr<TransitioningProperty> COLEditingViewController::getFromTransitionView() {
    return getToTransitionView();
}
void COLEditingViewController::actionBeforeFromTransition() {
    viewContainerShadow->setHidden(true);
}
void COLEditingViewController::actionAfterFromTransition() {
    viewContainerShadow->setHidden(false);
}
void COLEditingViewController::actionBeforeToTransition() {
    viewContainerShadow->setHidden(true);
}
void COLEditingViewController::actionAfterToTransition() {
    viewContainerShadow->setHidden(false);
}

} // namespace tintora
