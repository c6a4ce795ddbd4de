#pragma once
// The text store: every text item on the canvas being edited, by its container's
// identifier. It lays out new items for the canvas size it is given and rebuilds an item
// (a new container) when its text, style or colour changes.
//
// This form has one style: a plain label in an installed open font, white by default, one
// line per entered line. Main thread only.

#include "text/StyleContainerView.h"
#include "text/StyleInfoModel.h"

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tintora {

class StyleController {
public:
    static constexpr const char* kDefaultText = "DOUBLE TAP TO CHANGE TEXT";
    static constexpr const char* kFontName = "DejaVuSans-Bold";
    static constexpr int kNumberOfStyles = 1;

    static StyleController& sharedInstance();

    void setCanvasSize(platform::graphics::Size size) { m_canvasSize = size; }
    void setCanvasMaskSize(platform::graphics::Size size) { m_canvasMaskSize = size; }
    platform::graphics::Size canvasSize() const { return m_canvasSize; }

    // A new default item centred on the canvas, or nullptr when the active container is a
    // text item still showing the default text, or when none is active while the store
    // already holds items.
    StyleInfoModelPtr addNewButtonPressed(const std::shared_ptr<ResizeableContainerView>& active);
    // The model of the active container when it is a text container.
    StyleInfoModelPtr getSelectedModel() const;
    StyleInfoModelPtr findStyleInfoModelByID(std::int64_t identifier) const;
    // The item to select next (the most recently added one), or nullptr when empty.
    StyleInfoModelPtr nextPossibleStyleInfoModel(std::int64_t index) const;
    StyleInfoModelPtr updateStyleContainerViewBy(std::int64_t identifier, std::int64_t styleIndex,
                                                 bool requireNewVariation);
    StyleInfoModelPtr updateStyleContainerViewBy(std::int64_t identifier, const std::string& text,
                                                 bool autoLineBreak, std::int64_t alignment);
    // Builds the container of a stored item and registers it under its new identifier.
    void styleFromAppLastState(const StyleInfoModelPtr& model);
    // A copy of the item laid out at `targetSize` (its content size), not registered.
    StyleInfoModelPtr createFromExistingModel(const StyleInfoModelPtr& model,
                                              platform::graphics::Size targetSize);
    // Drops an item (its container was deleted).
    void removeStyleInfoModel(std::int64_t identifier);
    // Copies a container's place, turn and size into its model.
    static void updateModelGeometry(StyleInfoModel& model);
    // Removes every text container from its superview and empties the store.
    void resetStyleContainer();
    std::size_t count() const { return m_models.size(); }

    // The item's text as laid out at the reference font size.
    static platform::graphics::Size naturalSize(const StyleInfoModel& model);
    // The content size an item gets on a canvas of `canvas` (at most 80 % of its width).
    static platform::graphics::Size defaultContentSize(const StyleInfoModel& model,
                                                       platform::graphics::Size canvas);

private:
    StyleController() = default;
    // A new container for `model` whose label fills `contentSize`; takes over the
    // previous container's place and turn when there is one.
    std::shared_ptr<StyleContainerView> buildContainer(const StyleInfoModelPtr& model,
                                                       platform::graphics::Size contentSize);
    StyleInfoModelPtr rebuild(std::int64_t identifier);

    platform::graphics::Size m_canvasSize{300, 300};
    platform::graphics::Size m_canvasMaskSize{300, 300};
    std::map<std::int64_t, StyleInfoModelPtr> m_models;
    std::int64_t m_lastAdded = 0;
};

} // namespace tintora
