// The layout list the start screen and the editor show for the current photo count:
// grid and shape layouts alternate, grid first, while both kinds last; the rest of the
// longer kind follows. Also the geometry of the small previews.

#include "collage/COLDataController.h"
#include "collage/DrawingHelperView.h"

#include "platform/foundation/Log.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;
namespace flog = platform::foundation::log;

std::int64_t COLDataController::getNumberOfNormalLayout() const {
    return colTemp->countLayoutsForLayoutType(laytouTypeSel);
}

std::int64_t COLDataController::getNumberOfShapeLayout() const {
    return colShapeTemp->getNumberOfShapeLayoutForLayoutType(laytouTypeSel);
}

// Odd positions are shapes while shapes last, and even ones turn into shapes once the grids run
// out. With 4 grids and 2 shapes the order is G S G S G G; with 2 and 4 it is G S G S S S.
std::int32_t COLDataController::getTemplateTypeForIndex(std::int64_t i) const {
    std::int64_t N = getNumberOfNormalLayout(), S = getNumberOfShapeLayout();
    bool shape = i % 2 != 0 ? i < 2 * S : i >= 2 * N;
    return shape ? CollageTemplateTypeShape : CollageTemplateTypeGrid;
}

std::int64_t COLDataController::getLayoutNoForIndex(std::int64_t i) const {
    std::int64_t S = getNumberOfShapeLayout();
    // In the alternating part each pair holds one grid; after it, all S shapes lie before the
    // position. With 4 grids and 2 shapes, position 5 is grid 5 - 2 = 3. Meaningful only for
    // positions that hold a grid.
    std::int64_t n = i <= 2 * S ? i / 2 : i - S;
    flog::debug(flog::format("LAYOUT INDEX %ld => %ld (%ld)", static_cast<long>(i), static_cast<long>(n),
                             static_cast<long>(S)));
    return n;
}

std::int64_t COLDataController::getShapeNoForIndex(std::int64_t i) const {
    std::int64_t N = getNumberOfNormalLayout();
    // The same for shapes: with 2 grids and 4 shapes, position 3 is shape 1 and position 5 is
    // shape 5 - 2 = 3.
    std::int64_t n = i < 2 * N ? i / 2 : i - N;
    flog::debug(flog::format("SHAPE INDEX %ld => %ld (%ld)", static_cast<long>(i), static_cast<long>(n),
                             static_cast<long>(N)));
    return n;
}

IndexPath COLDataController::getLayoutIndexPathForItemNo(std::int64_t n) const {
    std::int64_t S = getNumberOfShapeLayout();
    // Inverse of getLayoutNoForIndex, so the two must change together: with 2 shapes, grid 1 is at
    // 2 and grid 3 at 3 + 2 = 5.
    std::int64_t p = n < S ? 2 * n : n + S;
    flog::debug(flog::format("LAYOUT INDEX %ld => %ld (%ld)", static_cast<long>(n), static_cast<long>(p),
                             static_cast<long>(S)));
    return IndexPath(0, static_cast<int>(p));
}

IndexPath COLDataController::getShapeIndexPathForItemNo(std::int64_t n) const {
    std::int64_t N = getNumberOfNormalLayout();
    // Shapes take the odd positions while grids last, hence the extra 1.
    std::int64_t p = n < N ? 2 * n + 1 : n + N;
    return IndexPath(0, static_cast<int>(p));
}

Rect COLDataController::modifyRectForBorderAndPadding(const Rect& r, Size size) {
    double W = size.width, H = size.height;
    // One percent of each dimension. Every side moves in by that much, and by as much again on the
    // outer edge, so gaps and margins match. In a 300-point square, a left half 0..150 becomes
    // 6..147 and the right half 153..294.
    double dx = static_cast<float>(W / 100 * 2) * 0.5, dy = static_cast<float>(H / 100 * 2) * 0.5;
    double x = r.x() + dx, y = r.y() + dy, w = r.width() - 2 * dx, h = r.height() - 2 * dy;
    // Rectangles from percentages land within a fraction of a point of the edge (a third
    // of 157 points is not exact): anything that close lies on it.
    auto onEdge = [](double a, double b) { return std::abs(a - b) < 0.5; };
    if (onEdge(r.x(), 0)) x += dx, w -= dx;
    if (onEdge(r.y(), 0)) y += dy, h -= dy;
    if (onEdge(r.x() + r.width(), W)) w -= dx;
    if (onEdge(r.y() + r.height(), H)) h -= dy;
    return Rect(x, y, w, h);
}

// Squeezes a rectangle laid out in a square along the ratio's shorter side, position and size
// alike: for 2:1, y 100 and height 200 become 50 and 100, with x and width unchanged.
Rect COLDataController::modifyRectByRatio(const Rect& r, float a, float b) {
    if (a > b) return Rect(r.x(), r.y() * (b / a), r.width(), r.height() * (b / a));
    if (a < b) return Rect(r.x() * (a / b), r.y(), r.width() * (a / b), r.height());
    return r;
}

platform::graphics::Color COLDataController::previewPlaceholderColor() {
    return platform::graphics::Color::fromBytes(144, 164, 174);
}

ViewPtr COLDataController::getShapeViewForShapeNo(std::int64_t shapeNo, std::int64_t layoutType, bool) {
    std::int64_t index = colShapeTemp->getIndexForShapeNo(shapeNo, layoutType);
    flog::debug(flog::format("SHAPE INDEX %ld => %ld", static_cast<long>(shapeNo), static_cast<long>(index)));
    auto preview = View::create(Rect(0, 0, 300, 300));
    auto shape = colShapeTemp->getShapeInfoByIndex(index);
    // An unknown shape gives an empty preview rather than null.
    if (!shape) return preview;
    for (std::int32_t c = 0; c < shape->getCellCount(); ++c) {
        // Each cell view covers the full 300-point preview; its path and mask give it the cell's
        // outline.
        auto cellView = DrawingHelperView::create(Rect(0, 0, 300, 300));
        cellView->removeSubLayers();
        cellView->setBackgroundColor(previewPlaceholderColor());
        preview->addSubview(cellView);
        auto info = shape->getCellInfoByIndex(c);
        if (!info) continue;
        cellView->setPath(info->getBezierPathForWidth(300, 300, 0, 0));
        cellView->setAlphaValue(1.0);
        auto media = data->getMediaPropertyByIndex(c);
        // Cell c shows photo c. With fewer photos than cells the image is null and the placeholder
        // colour set above remains.
        cellView->setImage(media ? media->imgImage : nullptr);
        cellView->setStrokeColor(platform::graphics::Color::white());
        cellView->maskAccordingToPath();
    }
    return preview;
}

} // namespace tintora
