#include "collage/COLDataController.h"

#include "collage/CollageTemplateValidator.h"
#include "collage/MainShapeView.h"
#include "collage/ParseCollageTemplates.h"
#include "collage/ResizeableGrideView.h"
#include "projects/UserPreference.h"

#include "platform/foundation/Log.h"

#include <cmath>
#include <mutex>

namespace tintora {

using namespace platform::ui;
using platform::foundation::Array;
using platform::foundation::Value;

namespace {
std::recursive_mutex g_documentLock;
std::shared_ptr<COLDataController> g_document;

double roundHalfAway(double v) {
    return static_cast<double>(std::round(static_cast<float>(v)));
}
} // namespace

const std::array<std::pair<std::int32_t, std::int32_t>, 15> COLDataController::CollageOutputRatios = {
    {{1, 1},
     {4, 5},
     {4, 3},
     {2, 1},
     {5, 7},
     {7, 4},
     {7, 5},
     {3, 2},
     {5, 3},
     {16, 9},
     {3, 4},
     {2, 3},
     {3, 5},
     {9, 16},
     {1, 2}}};

std::shared_ptr<COLDataController> COLDataController::shared() {
    std::lock_guard<std::recursive_mutex> lock(g_documentLock);
    if (!g_document) {
        auto doc = std::make_shared<COLDataController>();
        doc->data = COLCoreData::shared();
        g_document = doc;
        doc->initInternalData();
    }
    return g_document;
}

void COLDataController::resetForTesting() {
    std::lock_guard<std::recursive_mutex> lock(g_documentLock);
    g_document.reset();
    COLCoreData::resetForTesting();
    CollageLayoutTemplates::resetForTesting();
    CollageShapeTemplate::resetForTesting();
    ParseCollageTemplates::resetForTesting();
}

void COLDataController::initInternalData() {
    colTemp = CollageLayoutTemplates::shared();
    colShapeTemp = CollageShapeTemplate::shared();
    parseCollageTemplates();
    loadAllDownloadedLayouts();
    iOutputRatioIndex = 0;
}

void COLDataController::parseCollageTemplates() {
    ParseCollageTemplates reader;
    reader.parseCollageLayoutTemplates();
    reader.parseCollageShapeTemplates();
}

Array COLDataController::getArrDownloadedLayouts() const {
    auto pref = UserPreference::defaultPreference();
    return pref ? pref->downloadedLayouts() : Array{};
}

void COLDataController::loadAllDownloadedLayouts() {
    for (const auto& entry : getArrDownloadedLayouts()) {
        const Value& d = entry["coreLayoutDictionary"];
        std::string reason;
        if (!CollageTemplateValidator::validateShapeFile(d, &reason)) {
            platform::foundation::log::warning("COLDataController: a recorded layout pack is skipped: " +
                                               reason);
            continue;
        }
        std::string source = std::string(kLayoutPackFolder) + "/" + entry["layoutFolder"].toString() + "/" +
                             entry["layoutFile"].toString();
        updateLayoutsAfterDownload(d, source);
    }
}

void COLDataController::updateLayoutsAfterDownload(const Value& root, const std::string& source) {
    ParseCollageTemplates reader;
    reader.parseDownloadedCollageShapeTemplates(root, source);
}

std::int32_t COLDataController::orederOFMediaPropertForUrl(const std::string& url) const {
    const auto& list = data->mediaProperties();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->url == url) return static_cast<std::int32_t>(i);
    return -1;
}

// ---- canvas

bool COLDataController::pruneCanvases() {
    if (m_hasContainer && m_viewCanvas.expired()) releaseCanvases();
    return m_hasContainer;
}

void COLDataController::releaseCanvases() {
    if (viewResizeAbleGrid) viewResizeAbleGrid->removeFromSuperview();
    if (viewMainShape) viewMainShape->removeFromSuperview();
    viewResizeAbleGrid.reset();
    viewMainShape.reset();
    m_viewCanvas.reset();
    m_hasContainer = false;
}

Rect COLDataController::gridCanvasFrameForContainer(Size size) {
    double w = roundHalfAway(size.width), h = roundHalfAway(size.height);
    if (std::fabs(w - h) < 2) w = h;
    return Rect(0, 0, w, h);
}

void COLDataController::setCanvasView(const ViewPtr& container) {
    if (!container) return;
    pruneCanvases();
    m_viewCanvas = container;
    m_hasContainer = true;
    if (viewResizeAbleGrid) viewResizeAbleGrid->removeFromSuperview();
    viewResizeAbleGrid =
        ResizeableGrideView::initWithFrame(gridCanvasFrameForContainer(container->frame().size));
    viewResizeAbleGrid->accessibilityIdentifier = "viewResizeAbleGrid";
    container->addSubview(viewResizeAbleGrid);
    viewResizeAbleGrid->addCells();
    rcOrgFrame = container->frame();
    // A new canvas starts out showing the kind the document holds.
    m_shownTemplateType = tempTypeSel;
    if (!viewMainShape) {
        viewMainShape =
            MainShapeView::create(Rect(0, 0, container->frame().width(), container->frame().height()));
        viewMainShape->accessibilityIdentifier = "viewMainShape";
        viewMainShape->initialize();
    }
    viewMainShape->setHidden(true);
    container->addSubview(viewMainShape);
}

Rect COLDataController::getCanvasViewFrame() const {
    if (auto c = m_viewCanvas.lock()) return c->frame();
    return Rect(0, 0, 300, 300);
}

void COLDataController::updateResizeAbleGridView() {
    if (!pruneCanvases() || !viewResizeAbleGrid) return;
    viewResizeAbleGrid->setFrame(gridCanvasFrameForContainer(getCanvasViewFrame().size));
    viewResizeAbleGrid->UpdateCellFrame();
}

void COLDataController::updateOnlyResizableGridView() {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->UpdateCellFrame();
}

void COLDataController::updateOnlyResizableGridViewCells() {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->UpdateCellScrollViews();
}

void COLDataController::updateShapeCellsWithLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info) {
    if (pruneCanvases() && viewMainShape) viewMainShape->updateCellScrollViewsFromLayoutInfo(info);
}

void COLDataController::toggleResizableAndShapeView(std::int32_t t) {
    // The kind before the toggle is the kind the canvas showed: the strip sets the new kind
    // on the document before it applies the layout.
    tempPrevious = m_shownTemplateType;
    m_shownTemplateType = t;
    if (pruneCanvases()) {
        if (viewResizeAbleGrid) viewResizeAbleGrid->setHidden(t == CollageTemplateTypeShape);
        if (viewMainShape) viewMainShape->setHidden(t == CollageTemplateTypeGrid);
    }
    tempTypeSel = t;
}

void COLDataController::templateUpdated(std::int32_t t) {
    if (pruneCanvases()) {
        if (t == CollageTemplateTypeShape) {
            if (viewMainShape) viewMainShape->updateImageForCell(-1);
        } else if (t == CollageTemplateTypeGrid && viewResizeAbleGrid) {
            viewResizeAbleGrid->updateImageForCell(-1);
            std::weak_ptr<ResizeableGrideView> grid = viewResizeAbleGrid;
            std::weak_ptr<COLDataController> weakDoc = weak_from_this();
            View::animateWithDuration(
                0.5,
                [weakDoc] {
                    if (auto doc = weakDoc.lock()) doc->updateResizeAbleGridView();
                },
                [grid](bool) {
                    if (auto g = grid.lock()) g->updateCellPosition();
                });
        }
    }
    if (t != tempPrevious)
        for (auto& item : data->mediaProperties())
            item->boolOrientationModified = false;
}

std::int64_t COLDataController::getIndexOfShapeForSelectedLayout() const {
    return colShapeTemp->getIndexForShapeNo(intSelectedLayoutNo + 1, laytouTypeSel);
}

void COLDataController::addShapeViewCellsForIndex(std::int64_t index) {
    if (pruneCanvases() && viewMainShape)
        viewMainShape->addCellsForShapeIndex(static_cast<std::int32_t>(index), true);
}

Size COLDataController::canvasSizeForRatio(std::int32_t k, Size container) {
    if (k < 0 || k >= static_cast<std::int32_t>(CollageOutputRatios.size())) k = 0;
    auto [a, b] = CollageOutputRatios[static_cast<std::size_t>(k)];
    double W = container.width, H = container.height, M = std::max(W, H);
    double w, h;
    if (a == b) {
        w = h = W;
    } else if (a > b) {
        w = M;
        h = static_cast<float>(M * b / a);
    } else {
        w = static_cast<float>(M * a / b);
        h = M;
    }
    return {roundHalfAway(w), roundHalfAway(h)};
}

void COLDataController::setCanvasViewRatioIndex(std::int32_t k) {
    auto ed = editor();
    ViewPtr shadow = ed ? ed->viewMainLayoutContainerShadow() : nullptr;
    if (shadow) pointCenter = shadow->center();
    Size s = canvasSizeForRatio(k, rcOrgFrame.size);
    if (tempTypeSel == CollageTemplateTypeShape) {
        if (shadow) {
            shadow->setFrame(Rect(0, 0, s.width, s.height));
            shadow->setCenter(pointCenter);
        }
        if (pruneCanvases() && viewMainShape) viewMainShape->updateFrame(Rect(0, 0, s.width, s.height));
    } else {
        Point centre = pointCenter;
        std::weak_ptr<ResizeableGrideView> grid = viewResizeAbleGrid;
        std::weak_ptr<COLDataController> weakDoc = weak_from_this();
        View::animateWithDuration(
            0.25,
            [weakDoc, shadow, s, centre] {
                if (shadow) {
                    shadow->setFrame(Rect(0, 0, s.width, s.height));
                    shadow->setCenter(centre);
                }
                if (auto doc = weakDoc.lock()) doc->updateResizeAbleGridView();
            },
            [grid](bool) {
                auto g = grid.lock();
                if (!g) return;
                g->updateCellPosition();
                if (auto parent = g->superview()) parent->sendSubviewToBack(g);
            });
    }
    iOutputRatioIndex = k;
}

std::shared_ptr<LayoutInfo> COLDataController::getCurrentLayoutInfo() const {
    return viewResizeAbleGrid ? viewResizeAbleGrid->getCurrentLayoutInfo() : nullptr;
}

std::shared_ptr<CreativeLayoutInfo> COLDataController::getCurrentCreativeLayoutInfo() const {
    return viewMainShape ? viewMainShape->getCurrentCreativeLayoutInfo() : nullptr;
}

void COLDataController::disableCollageScrollAndBorderEdge() {
    if (!pruneCanvases()) return;
    if (viewResizeAbleGrid) viewResizeAbleGrid->disableCollageScrollAndBorderEdge();
    if (viewMainShape) viewMainShape->disableCollageScroll();
}

void COLDataController::enableCollageScrollAndBorderEdge() {
    if (!pruneCanvases()) return;
    if (viewResizeAbleGrid) viewResizeAbleGrid->enableCollageScrollAndBorderEdge();
    if (viewMainShape) viewMainShape->enableCollageScroll();
}

platform::graphics::ImagePtr COLDataController::getImageSnapShootOfView(const ViewPtr& v, bool forSave,
                                                                        double saveScale) const {
    if (!v) return nullptr;
    return forSave ? v->snapshotImage(saveScale > 0 ? saveScale : 1.0, false) : v->snapshotImage(0, true);
}

std::int64_t
COLDataController::shapeNumberForCreativeLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info,
                                                    std::int64_t fallback) const {
    if (!info || info->strShapeIdentity.empty()) return fallback;
    std::int64_t index = colShapeTemp->getIndexForShapeIdentity(info->strShapeIdentity);
    auto shape = colShapeTemp->getShapeInfoByIndex(index);
    if (!shape || shape->getCellCount() != laytouTypeSel) return fallback;
    std::int64_t number = 0;
    for (std::int64_t i = 0; i < index; ++i)
        if (colShapeTemp->getShapeInfoByIndex(i)->getCellCount() == laytouTypeSel) ++number;
    return number;
}

// ---- editing relays

void COLDataController::changeLayoutBorderForSliderValue(double v, bool byUser) {
    if (!pruneCanvases()) return;
    if (tempTypeSel == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->setCreativeLayoutBorder(v, byUser);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->setBorder(v);
    }
}

void COLDataController::changeLayoutPaddingForSliderValue(double v, bool byUser) {
    if (!pruneCanvases()) return;
    if (tempTypeSel == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->setCreativeLayoutPadding(v, byUser);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->setPadding(v);
    }
}

void COLDataController::changeLayoutCornerRadiousForSliderValue(double v) {
    if (pruneCanvases() && viewResizeAbleGrid) viewResizeAbleGrid->setCornerRadious(v);
}

void COLDataController::updateCellsImage(std::int32_t index) {
    if (!pruneCanvases()) return;
    if (index == -1) index = data->getSelectedMediaPropertyIndex();
    if (tempTypeSel == CollageTemplateTypeShape) {
        if (viewMainShape) viewMainShape->updateImageForCell(index);
    } else if (viewResizeAbleGrid) {
        viewResizeAbleGrid->updateImageForCell(index);
    }
}

void COLDataController::resizeAbleGridViewCellSelected(View* cell) {
    if (cell) data->setSelectedMediaPropertyIndex(cell->tag);
    if (auto ed = editor()) ed->resizeAbleGridViewIsSelected(true);
}

void COLDataController::resizeAbleGridViewCellDeselected() {
    data->setSelectedMediaPropertyIndex(-1);
    if (auto ed = editor()) ed->resizeAbleGridViewIsSelected(false);
}

void COLDataController::resizeAbleGridViewSelectedCellChanged(View* cell) {
    if (cell) data->setSelectedMediaPropertyIndex(cell->tag);
    if (auto ed = editor()) ed->cellSelectionChanged(cell);
}

void COLDataController::resizeAbleGridViewDeselectCell() {
    if (pruneCanvases()) {
        if (viewResizeAbleGrid) viewResizeAbleGrid->deselectCell();
        if (viewMainShape) viewMainShape->deselectCell();
    }
    data->setSelectedMediaPropertyIndex(-1);
    if (auto ed = editor()) ed->resizeAbleGridViewIsSelected(false);
}

void COLDataController::shapeViewCellSelectionChangedSelectedDeSelected(View* selected, View* deselected) {
    data->setSelectedMediaPropertyIndex(selected ? selected->tag : -1);
    if (auto ed = editor()) ed->cellSelectionChangedSelectedDeSelected(selected, deselected);
}

void COLDataController::cellSwapCompletedSrcDest(View* source, View* destination) {
    if (auto ed = editor()) ed->cellSwapCompletedSrcDest(source, destination);
}

} // namespace tintora
