#pragma once
// The text store: every text item on the canvas being edited, by its container's
// identifier. It lays an item's text out with the style (font list entry) the item names,
// turns the layout into views fitted to the visible canvas, rebuilds an item (a new
// container, a new identifier) when its text, style or colour changes, and makes the
// output-size copies the final render draws. Main thread only.

#include "text/DataModel.h"
#include "text/StyleContainerView.h"
#include "text/StyleGeneratorManager.h"
#include "text/StyleInfoModel.h"
#include "text/ViewStyleGenerator.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class StyleController {
public:
    static constexpr const char* kDefaultText = "DOUBLE TAP TO CHANGE TEXT";

    static StyleController& sharedInstance();
    void loadInitialOnce();

    std::shared_ptr<DataModel> dataModel;
    std::shared_ptr<StyleGeneratorManager> styleGeneratorManager;
    std::shared_ptr<ViewStyleGenerator> viewStyleGenerator;

    void setCanvasSize(platform::graphics::Size size) { m_canvasSize = size; }
    void setCanvasMaskSize(platform::graphics::Size size) { m_canvasMaskSize = size; }
    platform::graphics::Size canvasSize() const { return m_canvasSize; }
    platform::graphics::Size canvasMaskSize() const { return m_canvasMaskSize; }

    // The font list entry at `index`; nullptr out of range.
    StylePropertyPtr getStylePropertyOfIndex(std::int64_t index) const;
    // The visible canvas in pixels, and the transform that shows a view rendered at that size
    // in points.
    platform::graphics::Size getMaxRenderSize() const;
    platform::graphics::AffineTransform getVisibleAffinity() const;

    // The default item centred on the canvas (not registered).
    StyleInfoModelPtr createNewDefaultStyleText();
    // A new registered default item, or nullptr when the selected item still shows the
    // default text, or when items exist and none is selected (a container that is held but
    // no longer active counts as no selection).
    StyleInfoModelPtr addNewButtonPressed(const std::shared_ptr<ResizeableContainerView>& active);
    StyleInfoModelPtr addNewButtonPressed() { return addNewButtonPressed(nullptr); }
    // A stored item's container: its colour rebuilt from `strColorName` (a pattern of that
    // swatch image), its stored layout rendered; then registered.
    StyleInfoModelPtr createStyleTextFromStyleInfo(const StyleInfoModelPtr& model);
    void styleFromAppLastState(const StyleInfoModelPtr& model);
    StyleInfoModelPtr updateStyleContainerViewBy(std::int64_t identifier, const std::string& text,
                                                 bool autoLineBreak, std::int64_t alignment);
    StyleInfoModelPtr updateStyleContainerViewBy(std::int64_t identifier, std::int64_t styleIndex,
                                                 bool requireNewVariation);
    // An unregistered copy whose only content is a container with the item's layout rendered
    // onto exactly `targetSize`; nullptr (and a log line) for no model.
    StyleInfoModelPtr createFromExistingModel(const StyleInfoModelPtr& model,
                                              platform::graphics::Size targetSize);
    // The content of such a copy alone (no container around it): what the final render draws.
    // nullptr (and the same log line) for no model.
    platform::ui::ViewPtr createOutputContent(const StyleInfoModelPtr& model,
                                              platform::graphics::Size targetSize);
    // The same with the layout fitted into half of `canvasSize`.
    StyleInfoModelPtr createFromExistingModelWithCanvasSize(const StyleInfoModelPtr& model,
                                                            platform::graphics::Size canvasSize);

    StyleInfoModelPtr findStyleInfoModelByID(std::int64_t identifier) const;
    void removeStyleInfoModel(const StyleInfoModelPtr& model);
    void removeStyleInfoModel(std::int64_t identifier);
    // Removes every item's container from its superview and empties the store.
    void resetStyleContainer();
    std::size_t countOfStyleInfoModel() const { return m_models.size(); }
    std::size_t count() const { return m_models.size(); }
    static bool isDefaultStyleInfoModel(const StyleInfoModelPtr& model) {
        return model && model->strText == kDefaultText;
    }
    StyleInfoModelPtr getSelectedModel() const;
    // The item to select once the item `identifier` is removed (asked while it is still
    // registered): the newest item, or the next lower one when the newest is the one going.
    // 0 asks for the newest item.
    StyleInfoModelPtr nextPossibleStyleInfoModel(std::int64_t identifier) const;
    StyleInfoModelPtr nextAvailableStyleInfoModelFrom(std::int64_t identifier) const;
    StyleInfoModelPtr nextAvailableStyleInfoModelFrom(std::int64_t identifier, std::int64_t ignore) const;
    std::vector<StyleInfoModelPtr> allModels() const;

    // Copies a container's place, turn, size and gesture state into its model (after a
    // gesture, and before the model is stored); the first form reads the model's own container.
    static void updateModelGeometry(StyleInfoModel& model);
    static void updateModelGeometry(StyleInfoModel& model, const ResizeableContainerView& container);
    // A pattern colour of the named swatch image; black when there is no such image.
    static platform::graphics::Color patternColorNamed(const std::string& imageName);
    // The largest of the numbers; nullopt for none.
    static std::optional<std::int64_t> getMaxValue(const std::vector<std::int64_t>& numbers);

private:
    StyleController() { loadInitialOnce(); }
    // The item's layout as a content view: fitted into half of `mask`, or onto exactly it.
    platform::ui::ViewPtr renderContent(const StyleInfoModel& model, platform::graphics::Size mask,
                                        bool exactSize);
    // A new container around `content` (it takes the next identifier and becomes active).
    static std::shared_ptr<StyleContainerView> wrap(const platform::ui::ViewPtr& content);
    static void copyContainerState(StyleInfoModel& model, const ResizeableContainerView& container);
    StyleDetailInfoPtr layoutFor(const StyleInfoModel& model, std::int64_t styleIndex) const;
    // Puts an item's saved turn, place and scale on its new container and re-keys it.
    void adoptContainer(const StyleInfoModelPtr& model, std::int64_t oldIdentifier,
                        const std::shared_ptr<StyleContainerView>& container);

    platform::graphics::Size m_canvasSize{320, 320};
    platform::graphics::Size m_canvasMaskSize{320, 320};
    std::map<std::int64_t, StyleInfoModelPtr> m_models;
};

} // namespace tintora
