#pragma once
// The crop step's resizer: the crop rectangle, masks and ratio panel are active as soon as
// the tool is built.

#include "photoeditor/VRImageResizer.h"

namespace tintora {

class DZImageResizer : public VRImageResizer {
public:
    using VRImageResizer::VRImageResizer;
    static std::shared_ptr<DZImageResizer> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<DZImageResizer>(frame);
    }
    std::string className() const override { return "DZImageResizer"; }
    bool shouldCroppingToolActiveInitially() const override { return true; }
};

} // namespace tintora
