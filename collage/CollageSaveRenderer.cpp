// The collage's save render: composed straight from the cells' photos when the canvas shows
// nothing but them, else drawn from the canvas views at the output's pixel density.

#include "collage/CollageSaveRenderer.h"

#include "collage/CollageCompositor.h"
#include "collage/CollageEditorGeometry.h"
#include "collage/MainShapeView.h"
#include "collage/ResizeableGrideView.h"
#include "collage/ShapeCellView.h"

#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;

CollageSaveRenderer::CollageSaveRenderer(platform::ui::ViewPtr container, platform::ui::ViewPtr canvas,
                                         std::shared_ptr<COLCanvasController> canvasController,
                                         std::shared_ptr<COLDataController> document)
    : m_container(std::move(container)), m_canvas(std::move(canvas)),
      m_canvasController(std::move(canvasController)), m_document(std::move(document)) {}

ImagePtr CollageSaveRenderer::render() const {
    if (auto direct = renderDirectly()) return direct;
    return renderFromViews();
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

bool CollageSaveRenderer::outputSize(int* width, int* height, double* k) const {
    const auto& container = m_container;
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

namespace {

using CollageRenderCells = std::optional<std::vector<CollageCompositor::Cell>>;

ui::Rect collageInOutput(const ui::Rect& r, double k) {
    return ui::Rect(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// The photo's image view: a photo, zoomed (a scale) but not turned (turns live in its
// orientation), filling its bounds, nothing drawn over it.
bool collagePlainPhotoView(const ui::ImageView& image) {
    const auto t = image.transform();
    if (!image.image() || image.isHidden() || image.alpha() != 1 || t.b != 0 || t.c != 0 || t.a <= 0 ||
        t.d <= 0 || !image.subviews().empty() || image.borderWidth() > 0 || image.maskPath ||
        image.maskView || image.shadow.opacity > 0)
        return false;
    if (image.contentMode == ui::ContentMode::ScaleToFill) return true;
    // Aspect fill over bounds of the photo's own shape fills them exactly.
    const auto size = image.image()->size();
    const auto b = image.bounds().size;
    return image.contentMode == ui::ContentMode::ScaleAspectFill && size.width > 0 && size.height > 0 &&
           b.width > 0 && b.height > 0 &&
           std::abs(size.width / size.height - b.width / b.height) <= 0.005 * (size.width / size.height);
}

// Where the photo lies and its image view's bitmap, in output pixels.
void collagePlacePhoto(CollageCompositor::Cell& c, const ui::ImageView& image, const ui::View* container,
                       double k) {
    c.photo = image.image();
    c.photoRect = collageInOutput(image.convertRectTo(image.bounds(), container), k);
    c.gridSize = {image.bounds().width() * k, image.bounds().height() * k};
}

// A grid canvas: the cells, each a plain clip holding one image view (no lifted copy, no
// selection outline or handles).
CollageRenderCells collageGridCells(const ResizeableGrideView& grid, const ui::View* container, double k) {
    if (!collagePlainView(grid) || !collageClearBackground(grid) ||
        grid.subviews().size() != grid.mArrAllCells.size())
        return std::nullopt;
    std::vector<CollageCompositor::Cell> cells;
    cells.reserve(grid.mArrAllCells.size());
    for (const auto& cell : grid.mArrAllCells) {
        if (!cell || cell->superview() != &grid || !collagePlainView(*cell) || !collageClearBackground(*cell))
            return std::nullopt;
        const auto& clip = cell->viewImgViewContainer;
        const auto& scroll = cell->viewScroll;
        const auto& image = cell->imgView;
        if (!clip || !scroll || !image || !collagePlainPhotoView(*image)) return std::nullopt;
        if (cell->viewBorder && !cell->viewBorder->isHidden()) return std::nullopt;
        for (const auto& v : cell->subviews())
            if (v != clip && v != cell->viewBorder) return std::nullopt;
        if (!collagePlainView(*clip) || !clip->clipsToBounds() || !collageClearBackground(*clip) ||
            clip->subviews().size() != 1 || clip->subviews()[0] != scroll)
            return std::nullopt;
        if (!collagePlainView(*scroll) || !collageClearBackground(*scroll) ||
            scroll->subviews().size() != 1 || scroll->subviews()[0] != image ||
            !collageClearBackground(*image))
            return std::nullopt;
        CollageCompositor::Cell c;
        collagePlacePhoto(c, *image, container, k);
        c.clip = collageInOutput(clip->convertRectTo(clip->bounds(), container), k)
                     .intersection(collageInOutput(scroll->convertRectTo(scroll->bounds(), container), k));
        c.cornerRadius = clip->cornerRadius() * k;
        cells.push_back(std::move(c));
    }
    return cells;
}

// A shape canvas: each shown cell cut by its outline, holding a scroll view with the photo
// (no selection outline, no floating copy).
CollageRenderCells collageShapeCells(const MainShapeView& shapes, const ui::View* container, double k) {
    if (!collagePlainView(shapes) || !collageClearBackground(shapes)) return std::nullopt;
    std::vector<CollageCompositor::Cell> cells;
    for (const auto& v : shapes.subviews()) {
        if (v->isHidden() || v->alpha() <= 0) continue;
        auto cell = std::dynamic_pointer_cast<ShapeCellView>(v);
        if (!cell ||
            std::find(shapes.arrAllCells.begin(), shapes.arrAllCells.end(), cell) == shapes.arrAllCells.end())
            return std::nullopt;
        // The cell's own look: nothing but its outline as the clip.
        if (cell->alpha() != 1 || !cell->transform().isIdentity() || cell->borderWidth() > 0 ||
            cell->maskView || cell->shadow.opacity > 0 || !collageClearBackground(*cell) ||
            cell->ImageView::image() || !cell->clipsToBounds())
            return std::nullopt;
        const auto& scroll = cell->viewScroll;
        const auto& image = cell->viewImg;
        if (!scroll || !image || cell->subviews().size() != 1 || cell->subviews()[0] != scroll)
            return std::nullopt;
        if (!collagePlainView(*scroll) || !scroll->clipsToBounds() || !collageClearBackground(*scroll) ||
            scroll->subviews().size() != 1 || scroll->subviews()[0] != image ||
            !collagePlainPhotoView(*image))
            return std::nullopt;
        // The placeholder colour under the photo shows only through a photo that is not opaque.
        if (!collageClearBackground(*image) && !platform::graphics::ImageUtils::isOpaque(*image->image()))
            return std::nullopt;
        CollageCompositor::Cell c;
        collagePlacePhoto(c, *image, container, k);
        c.clip = collageInOutput(cell->convertRectTo(cell->bounds(), container), k)
                     .intersection(collageInOutput(scroll->convertRectTo(scroll->bounds(), container), k));
        if (cell->maskPath) {
            // The cell's own coordinates in output pixels (the chain above is neither turned
            // nor scaled, so two points give the map).
            const auto o = cell->convertPointTo({0, 0}, container);
            const auto e = cell->convertPointTo({1, 1}, container);
            platform::graphics::BezierPath outline = *cell->maskPath;
            outline.apply({(e.x - o.x) * k, 0, 0, (e.y - o.y) * k, o.x * k, o.y * k});
            c.clipPath = std::move(outline);
        }
        cells.push_back(std::move(c));
    }
    return cells;
}

} // namespace

ImagePtr CollageSaveRenderer::renderDirectly() const {
    int w = 0, h = 0;
    double k = 0;
    if (!outputSize(&w, &h, &k) || !m_document || !m_canvasController) return nullptr;
    const auto& container = m_container;
    const auto& canvas = m_canvas;
    auto grid = m_canvasController->viewResizeAbleGrid;
    auto shapes = m_canvasController->viewMainShape;
    const bool shapeLayout = m_document->getSelTemplateType() == CollageTemplateTypeShape;
    ui::ViewPtr shown = shapeLayout ? ui::ViewPtr(shapes) : ui::ViewPtr(grid);
    if (!canvas || !shown) return nullptr;
    // The canvas: the background colour over the whole container, the layout's canvas and
    // nothing else showing, no shadow or outline.
    const auto background = canvas->backgroundColor();
    if (!background || background->alpha < 1 || !collagePlainView(*canvas) || !collagePlainView(*container) ||
        canvas->cornerRadius() > 0 || container->cornerRadius() > 0 || !collageClearBackground(*container) ||
        container->subviews().size() != 1 || container->subviews()[0] != canvas ||
        canvas->frame() != container->bounds() || shown->superview() != canvas.get())
        return nullptr;
    for (const auto& v : canvas->subviews())
        if (v != shown && !v->isHidden()) return nullptr;
    const CollageRenderCells cells = shapeLayout ? collageShapeCells(*shapes, container.get(), k)
                                                 : collageGridCells(*grid, container.get(), k);
    if (!cells) return nullptr;
    return CollageCompositor::render(w, h, *background, *cells);
}

ImagePtr CollageSaveRenderer::renderFromViews() const {
    int w = 0, h = 0;
    double k = 0;
    if (!outputSize(&w, &h, &k) || !m_document) return nullptr;
    // The container is drawn straight at the output's pixel density rather than blown up by
    // a transform: each view's own content is rasterised at the scale it is drawn with, so
    // only this way do the photos keep their detail at 2048 pixels.
    ImagePtr drawn = m_document->getImageSnapShootOfView(m_container, true, k);
    if (!drawn) return nullptr;
    // The shorter side may round up by a pixel: keep the truncated size.
    ImagePtr exact = drawn->pixelWidth() == w && drawn->pixelHeight() == h
                         ? drawn
                         : platform::graphics::ImageUtils::crop(drawn, platform::graphics::Rect(0, 0, w, h));
    return exact ? exact->withScale(1.0) : nullptr;
}

} // namespace tintora
