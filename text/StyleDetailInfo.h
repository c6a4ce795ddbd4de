#pragma once
// The layout detail of a text item: its frame and background texts, background frame,
// position choices and the generated lines.

#include "text/LabelDetailInfo.h"

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

// Where a text item sits along an axis of its background.
enum StylePosition : std::int64_t { StylePositionStart = 0, StylePositionCenter = 1, StylePositionEnd = 2 };

class StyleDetailInfo {
public:
    std::string strFrame;
    std::string strBackgroundColor;
    std::string strBackgroundImage;
    platform::graphics::Rect rectBackgroundFrame;
    bool hasBackgroundImage = false;
    bool boolImageAsLayer = false;
    bool boolBackgroundFrameCustom = false;
    std::int64_t xPosEnum = StylePositionStart;
    std::int64_t yPosEnum = StylePositionStart;
    std::vector<LabelDetailInfoPtr> arrMuLabelDetailInfo;
};

using StyleDetailInfoPtr = std::shared_ptr<StyleDetailInfo>;

} // namespace tintora
