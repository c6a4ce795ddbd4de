#pragma once
// What the recolour panel asks of and tells its owner (the editor screen).

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace tintora {

class TNColorPickerView;

class TNRecolorPanelDelegate {
public:
    virtual ~TNRecolorPanelDelegate() = default;
    // 0 "Multiply", 1 "Replace".
    virtual void recolorAlgorithmChangedTo(long index) { (void)index; }
    virtual void colorSelectedFromRecolorPanel(const platform::graphics::Color& color) { (void)color; }
    // The size of the picker to make; none lets the panel choose.
    virtual std::optional<platform::graphics::Size> colorPickerSize() { return std::nullopt; }
    virtual void presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool animated,
                                    std::function<void()> completion) {
        (void)picker, (void)animated;
        if (completion) completion();
    }
};

} // namespace tintora
