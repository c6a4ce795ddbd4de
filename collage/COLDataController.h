#pragma once
// The collage document: the one object every collage screen, canvas and cell talks to.
// It holds the collage's state: the media list, the two template stores, the selected
// layout (photo count, template kind, layout number), the output ratio and the border
// settings (border, padding, corner radius, background colour). It owns the rules of the
// layout list and its previews (COLDataController+LayoutList.cpp) and relays selection and
// swaps from the canvases to the editor screen.
//
// The document has no views: the canvas that shows it (the editor's COLCanvasController)
// observes it, and each change of the collage's state reaches that canvas from here. The
// border panel shows the document's own border value, and saving reads the document
// alone.
//
// One shared instance per process (`shared()`); main thread only, except that a resume
// fills the media list from a background queue while no collage screen is shown.

#include "collage/COLCoreData.h"
#include "collage/COLDocumentCanvas.h"
#include "collage/COLEditingViewControllerInterface.h"
#include "collage/COLViewBorderValue.h"
#include "collage/CollageLayoutTemplates.h"
#include "collage/CollageShapeTemplate.h"
#include "collage/model/CollageTemplateType.h"
#include "collage/model/CreativeLayoutInfo.h"
#include "collage/model/LayoutInfo.h"

#include "platform/foundation/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tintora {

class COLDataController : public std::enable_shared_from_this<COLDataController> {
public:
    static std::shared_ptr<COLDataController> shared();
    // Forgets the shared document, media list and template stores (tests).
    static void resetForTesting();

    // Canvas ratios (width : height), index 0 to 14.
    static const std::array<std::pair<std::int32_t, std::int32_t>, 15> CollageOutputRatios;
    static constexpr const char* kLayoutPackFolder = "Creativelayout";

    std::shared_ptr<COLCoreData> data;
    std::shared_ptr<CollageLayoutTemplates> colTemp;
    std::shared_ptr<CollageShapeTemplate> colShapeTemp;
    std::int64_t laytouTypeSel = 0;
    std::int32_t iOutputRatioIndex = 0;
    std::int32_t tempTypeSel = CollageTemplateTypeGrid;
    std::int32_t tempPrevious = CollageTemplateTypeGrid;
    std::int64_t intSelectedLayoutNo = 0;
    bool boolIsImageReplaceScreenActive = false;

    void initInternalData();
    std::shared_ptr<CollageLayoutTemplates> getCollageLayoutTemplates() const { return colTemp; }
    std::shared_ptr<CollageShapeTemplate> getCollageShapeTemplates() const { return colShapeTemp; }
    void parseCollageTemplates();
    platform::foundation::Array getArrDownloadedLayouts() const;
    // Merges every recorded layout pack again, in the record's order; a record whose
    // dictionary no longer passes the template checks is skipped.
    void loadAllDownloadedLayouts();
    // Adds the shapes of one layout-pack list. `source` names the list (its identity prefix).
    void updateLayoutsAfterDownload(const platform::foundation::Value& root, const std::string& source);

    // ---- selected layout
    void setSelectedLayoutType(std::int64_t t) { laytouTypeSel = t; }
    std::int64_t getSelectedLayoutType() const { return laytouTypeSel; }
    void setSelTemplateType(std::int32_t t) { tempTypeSel = t; }
    std::int32_t getSelTemplateType() const { return tempTypeSel; }
    void setSelectedLayoutNo(std::int64_t n) { intSelectedLayoutNo = n; }
    std::int64_t getSelectedLayoutNo() const { return intSelectedLayoutNo; }
    void setOutputViewRatioIndex(std::int32_t i) { iOutputRatioIndex = i; }
    std::int32_t getOutputViewRatioIndex() const { return iOutputRatioIndex; }

    // ---- media list (forwarded)
    std::int32_t getMediaPropertyCount() const { return data->getMediaPropertyCount(); }
    std::int32_t getNumberOfImages() const { return data->getNumberOfImages(); }
    std::shared_ptr<COLImageProperty> getMediaPropertyByIndex(std::int32_t i) const {
        return data->getMediaPropertyByIndex(i);
    }
    void addImagePropertyWithURL(const std::string& url, const platform::graphics::ImagePtr& image) {
        data->addImagePropertyWithURL(url, image);
    }
    void replaceImagePropertyWithUrl(const std::string& url, const platform::graphics::ImagePtr& image,
                                     std::int32_t i) {
        data->replaceImagePropertyWithUrl(url, image, i);
    }
    void removeImagePropertyWithURL(const std::string& url) { data->removeImagePropertyWithURL(url); }
    void removeAllMediaProperty() { data->removeAllMediaProperty(); }
    bool swapMediaPropertyFirstIndex(std::int32_t a, std::int32_t b) {
        return data->swapMediaPropertyFirstIndex(a, b);
    }
    std::string getImageUrlAtIndex(std::int32_t i) const { return data->getImageUrlAtIndex(i); }
    std::int32_t getSelectedMediaPropertyIndex() const { return data->getSelectedMediaPropertyIndex(); }
    void setSelectedMediaPropertyIndex(std::int32_t i) { data->setSelectedMediaPropertyIndex(i); }
    const std::vector<std::shared_ptr<COLImageProperty>>& getAllImageProperty() const {
        return data->mediaProperties();
    }
    std::int32_t orederOFMediaPropertForUrl(const std::string& url) const;

    // ---- border settings (slider units), kept in one value that the border panel shows
    COLViewBorderValuePtr borderValues() const { return m_borderValues; }
    // Takes every setting of `values` (the document keeps its own value object) and shows
    // them on the canvas.
    void setBorderValues(const COLViewBorderValue& values);
    // Sets the background colour and its palette index.
    void changeBackgroundColor(const platform::graphics::Color& color, std::int64_t colorIndex);

    // ---- canvas
    void setViewController(const std::shared_ptr<COLEditingViewControllerInterface>& editor) {
        colEdiViewController = editor;
    }
    std::shared_ptr<COLEditingViewControllerInterface> editor() const { return colEdiViewController.lock(); }
    // The canvas that shows the document from now on (held weakly; nullptr: none). A new
    // canvas starts out showing the template kind the document holds.
    void setCanvas(const std::shared_ptr<COLDocumentCanvas>& canvas);
    std::shared_ptr<COLDocumentCanvas> canvas() const { return m_canvas.lock(); }
    platform::ui::Rect getCanvasViewFrame() const;
    void updateResizeAbleGridView();
    void updateOnlyResizableGridView();
    void updateOnlyResizableGridViewCells();
    void updateShapeCellsWithLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info);
    void toggleResizableAndShapeView(std::int32_t type);
    void templateUpdated(std::int32_t type);
    std::int64_t getIndexOfShapeForSelectedLayout() const;
    void addShapeViewCellsForIndex(std::int64_t index);
    void setCanvasViewRatioIndex(std::int32_t index);
    std::shared_ptr<LayoutInfo> getCurrentLayoutInfo() const;
    std::shared_ptr<CreativeLayoutInfo> getCurrentCreativeLayoutInfo() const;
    void disableCollageScrollAndBorderEdge();
    void enableCollageScrollAndBorderEdge();
    // For saving: drawn at `saveScale` pixels per point (1 unless given); else at screen scale.
    platform::graphics::ImagePtr getImageSnapShootOfView(const platform::ui::ViewPtr& view, bool forSave,
                                                         double saveScale = 1.0) const;
    // The shape number (0-based) a saved shape state stands for: its shape by identity when
    // that shape is still in the store and takes the current photo count, else `fallback`.
    std::int64_t shapeNumberForCreativeLayoutInfo(const std::shared_ptr<CreativeLayoutInfo>& info,
                                                  std::int64_t fallback) const;

    // ---- editing relays
    void changeLayoutBorderForSliderValue(double value, bool changedByUser);
    void changeLayoutPaddingForSliderValue(double value, bool changedByUser);
    void changeLayoutCornerRadiousForSliderValue(double value);
    void updateCellsImage(std::int32_t index);
    void resizeAbleGridViewCellSelected(platform::ui::View* cell);
    void resizeAbleGridViewCellDeselected();
    void resizeAbleGridViewSelectedCellChanged(platform::ui::View* cell);
    void resizeAbleGridViewDeselectCell();
    void shapeViewCellSelectionChangedSelectedDeSelected(platform::ui::View* selected,
                                                         platform::ui::View* deselected);
    void cellSwapCompletedSrcDest(platform::ui::View* source, platform::ui::View* destination);

    // ---- layout list and previews
    std::int64_t getNumberOfNormalLayout() const;
    std::int64_t getNumberOfShapeLayout() const;
    std::int32_t getTemplateTypeForIndex(std::int64_t position) const;
    std::int64_t getLayoutNoForIndex(std::int64_t position) const;
    std::int64_t getShapeNoForIndex(std::int64_t position) const;
    platform::ui::IndexPath getLayoutIndexPathForItemNo(std::int64_t number) const;
    platform::ui::IndexPath getShapeIndexPathForItemNo(std::int64_t number) const;
    static platform::ui::Rect modifyRectForBorderAndPadding(const platform::ui::Rect& rect,
                                                            platform::ui::Size size);
    static platform::ui::Rect modifyRectByRatio(const platform::ui::Rect& rect, float a, float b);
    static platform::graphics::Color previewPlaceholderColor();
    platform::ui::ViewPtr getShapeViewForShapeNo(std::int64_t shapeNo, std::int64_t layoutType,
                                                 bool hideLockIcon);

private:
    std::weak_ptr<COLEditingViewControllerInterface> colEdiViewController;
    std::weak_ptr<COLDocumentCanvas> m_canvas;
    COLViewBorderValuePtr m_borderValues = std::make_shared<COLViewBorderValue>();
    // The kind the canvas last showed: the strip sets the new kind on the document before
    // it applies the layout, so the toggle's "previous" kind comes from here.
    std::int32_t m_shownTemplateType = CollageTemplateTypeGrid;
};

} // namespace tintora
