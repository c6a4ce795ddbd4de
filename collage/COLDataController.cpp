/*
 * Holds the shared state of a collage and passes changes on to the canvas and the editor, both
 * held weakly. Settings are stored even when neither is there; only the notice is dropped. The
 * document is created on first use, linked to the media list, and then filled with the parsed
 * templates followed by the recorded downloaded packs. Cell callbacks run the other way: a cell's
 * tag becomes the selected index in the media list, and then the editor is told.
 */
#include "collage/COLDataController.h"

#include "collage/CollageTemplateValidator.h"
#include "collage/ParseCollageTemplates.h"
#include "projects/services/UserPreference.h"

#include "platform/foundation/Log.h"

#include <cmath>
#include <mutex>

namespace tintora {

using namespace platform::ui;
using platform::foundation::Array;
using platform::foundation::Value;

namespace {
// Recursive because shared() keeps it locked through initInternalData(): a nested call to shared()
// on the same thread could deadlock on a plain mutex.
std::recursive_mutex g_documentLock;
std::shared_ptr<COLDataController> g_document;
} // namespace

// iOutputRatioIndex is a position in this table, so reordering the rows changes what a held index
// means: 9 is 16:9 and 13 is 9:16.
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
        // Published before the templates load, so that a nested shared() call gets this same,
        // still filling document instead of building a second one.
        g_document = doc;
        doc->initInternalData();
    }
    return g_document;
}

void COLDataController::resetForTesting() {
    std::lock_guard<std::recursive_mutex> lock(g_documentLock);
    // Drops only this reference: a caller that kept the pointer goes on using the old document and
    // its old stores.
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

// Runs after the templates are parsed. One bad record is logged and passed over, and the records
// after it still load.
void COLDataController::loadAllDownloadedLayouts() {
    for (const auto& entry : getArrDownloadedLayouts()) {
        const Value& d = entry["coreLayoutDictionary"];
        std::string reason;
        if (!CollageTemplateValidator::validateShapeFile(d, &reason)) {
            platform::foundation::log::warning("COLDataController: a recorded layout pack is skipped: " +
                                               reason);
            continue;
        }
        // A folder "A" with a file "b" gives "Creativelayout/A/b". Shapes are looked up by
        // identity, so a change to this format would stop saved identities from matching.
        std::string source = std::string(kLayoutPackFolder) + "/" + entry["layoutFolder"].toString() + "/" +
                             entry["layoutFile"].toString();
        updateLayoutsAfterDownload(d, source);
    }
}

void COLDataController::updateLayoutsAfterDownload(const Value& root, const std::string& source) {
    ParseCollageTemplates reader;
    reader.parseDownloadedCollageShapeTemplates(root, source);
}

// Gives the first match when a photo is in the list twice: for urls a, b, b the answer for b is 1.
// An unknown url gives -1.
std::int32_t COLDataController::orederOFMediaPropertForUrl(const std::string& url) const {
    const auto& list = data->mediaProperties();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->url == url) return static_cast<std::int32_t>(i);
    return -1;
}

// ---- border settings

void COLDataController::setBorderValues(const COLViewBorderValue& values) {
    // Copies into the existing object instead of swapping the pointer, because the border panel
    // holds that same object. The test skips copying the object onto itself.
    if (&values != m_borderValues.get()) *m_borderValues = values;
    auto c = canvas();
    if (!c) return;
    c->borderChanged(m_borderValues->border, false);
    c->paddingChanged(m_borderValues->padding, false);
    c->cornerRadiusChanged(m_borderValues->cornerRadius);
    c->backgroundColorChanged(m_borderValues->color);
}

void COLDataController::changeBackgroundColor(const platform::graphics::Color& color, std::int64_t index) {
    m_borderValues->color = color;
    m_borderValues->colorIndex = index;
    if (auto c = canvas()) c->backgroundColorChanged(color);
}

// ---- canvas

void COLDataController::setCanvas(const std::shared_ptr<COLDocumentCanvas>& c) {
    // Only remembers the canvas and pushes no state to it. Recording the kind here gives the first
    // toggle a correct previous kind.
    m_canvas = c;
    m_shownTemplateType = tempTypeSel;
}

Rect COLDataController::getCanvasViewFrame() const {
    Rect frame;
    if (auto c = canvas(); c && c->canvasFrame(&frame)) return frame;
    return Rect(0, 0, 300, 300);
}

void COLDataController::updateResizeAbleGridView() {
    if (auto c = canvas()) c->gridResized();
}

void COLDataController::updateOnlyResizableGridView() {
    if (auto c = canvas()) c->gridCellsPlaced();
}

void COLDataController::updateOnlyResizableGridViewCells() {
    if (auto c = canvas()) c->gridCellStatesRestored();
}

void COLDataController::updateShapeCellsWithLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info) {
    if (auto c = canvas()) c->shapeCellStatesRestored(info);
}

// The shown kind must be read before it is overwritten. Going from grid 0 to shape 1 leaves
// tempPrevious at 0; a second call with 1 leaves it at 1.
void COLDataController::toggleResizableAndShapeView(std::int32_t t) {
    tempPrevious = m_shownTemplateType;
    m_shownTemplateType = t;
    tempTypeSel = t;
    if (auto c = canvas()) c->templateToggled(t);
}

void COLDataController::templateUpdated(std::int32_t t) {
    if (auto c = canvas()) c->templateUpdated(t);
    // Orientation flags are cleared only when the kind really changed. After a toggle from 0 to 1,
    // an update for 1 clears them; after a repeated toggle to 1, they stay.
    if (t != tempPrevious)
        for (auto& item : data->mediaProperties())
            item->boolOrientationModified = false;
}

// The selected layout number starts at 0 but the store counts shapes from 1 within a photo count,
// hence the + 1: layout 0 asks for shape 1.
std::int64_t COLDataController::getIndexOfShapeForSelectedLayout() const {
    return colShapeTemp->getIndexForShapeNo(intSelectedLayoutNo + 1, laytouTypeSel);
}

void COLDataController::addShapeViewCellsForIndex(std::int64_t index) {
    if (auto c = canvas()) c->shapeCellsBuilt(index);
}

void COLDataController::setCanvasViewRatioIndex(std::int32_t k) {
    // The canvas is told before the index is stored, so during this call it must use k; the
    // document still holds the old ratio.
    if (auto c = canvas()) c->ratioChanged(k, tempTypeSel);
    iOutputRatioIndex = k;
}

std::shared_ptr<LayoutInfo> COLDataController::getCurrentLayoutInfo() const {
    auto c = canvas();
    return c ? c->currentLayoutInfo() : nullptr;
}

std::shared_ptr<CreativeLayoutInfo> COLDataController::getCurrentCreativeLayoutInfo() const {
    auto c = canvas();
    return c ? c->currentCreativeLayoutInfo() : nullptr;
}

void COLDataController::disableCollageScrollAndBorderEdge() {
    if (auto c = canvas()) c->scrollingEnabled(false);
}

void COLDataController::enableCollageScrollAndBorderEdge() {
    if (auto c = canvas()) c->scrollingEnabled(true);
}

platform::graphics::ImagePtr COLDataController::getImageSnapShootOfView(const ViewPtr& v, bool forSave,
                                                                        double saveScale) const {
    // A saveScale of zero or less falls back to 1, and without forSave it is ignored.
    if (!v) return nullptr;
    return forSave ? v->snapshotImage(saveScale > 0 ? saveScale : 1.0, false) : v->snapshotImage(0, true);
}

// Turns an index across the whole store into a number among the shapes with the current photo
// count. With cell counts 2, 3, 2, 2, two photos and the identity found at index 3, the shapes at
// 0 and 2 are counted and the result is 2.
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
    // Stored before the canvas is told, so a canvas that reads borderValues() during the call sees
    // the new value.
    m_borderValues->border = v;
    if (auto c = canvas()) c->borderChanged(v, byUser);
}

void COLDataController::changeLayoutPaddingForSliderValue(double v, bool byUser) {
    m_borderValues->padding = v;
    if (auto c = canvas()) c->paddingChanged(v, byUser);
}

void COLDataController::changeLayoutCornerRadiousForSliderValue(double v) {
    m_borderValues->cornerRadius = v;
    if (auto c = canvas()) c->cornerRadiusChanged(v);
}

void COLDataController::updateCellsImage(std::int32_t index) {
    auto c = canvas();
    if (!c) return;
    // -1 stands for the selected photo. With nothing selected the canvas can still receive -1.
    if (index == -1) index = data->getSelectedMediaPropertyIndex();
    c->cellImageChanged(index, tempTypeSel);
}

void COLDataController::resizeAbleGridViewCellSelected(View* cell) {
    // Without a cell the old selection stays, yet the editor is still told that something is
    // selected.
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

// Unlike resizeAbleGridViewCellDeselected(), this also makes the canvas drop its selection. Saving
// calls it before the picture is taken.
void COLDataController::resizeAbleGridViewDeselectCell() {
    if (auto c = canvas()) c->selectionCleared();
    data->setSelectedMediaPropertyIndex(-1);
    if (auto ed = editor()) ed->resizeAbleGridViewIsSelected(false);
}

void COLDataController::shapeViewCellSelectionChangedSelectedDeSelected(View* selected, View* deselected) {
    // Here a missing cell does clear the selection, unlike in the grid callbacks above.
    data->setSelectedMediaPropertyIndex(selected ? selected->tag : -1);
    if (auto ed = editor()) ed->cellSelectionChangedSelectedDeSelected(selected, deselected);
}

// Only a relay: the order of the media list is not changed here.
void COLDataController::cellSwapCompletedSrcDest(View* source, View* destination) {
    if (auto ed = editor()) ed->cellSwapCompletedSrcDest(source, destination);
}

} // namespace tintora
