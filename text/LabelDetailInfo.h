#pragma once
// One generated line of a text item: its label kind, texts, font and layout numbers.
// The optional fields are boxed values (text or number) that are null when the line has
// none; the rest always hold a value.

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace tintora {

class LabelDetailInfo {
public:
    std::int64_t labelType = 0;
    platform::foundation::Value strText;
    platform::foundation::Value strFontName;
    platform::foundation::Value strFontName2;
    platform::foundation::Value strFrame;
    platform::foundation::Value strTextColor;
    platform::foundation::Value strImgBackgroundName;
    platform::foundation::Value flFontSize;
    platform::foundation::Value flFirstCharacterSizeFactor;
    platform::foundation::Value flCharacterSpacing;
    platform::foundation::Value iTextAlignment;
    platform::foundation::Value flBorderWidth;
    platform::foundation::Value flPaddingWidth;
    platform::foundation::Value isHorizontalLine;
    platform::foundation::Value flRotationDegree;
    platform::foundation::Value flBaselineOffset;
    platform::foundation::Value boolTextMasked;
    platform::graphics::Point anchorPoint;
    double flRadius = 0;
    double flArcAngleDegree = 0;
    double flShiftV = 0;
    bool boolCanUseImageAsLayer = false;
    bool boolDrawTextInRect = false;
    bool shouldAdjustFontSizeToFitWidth = false;
};

using LabelDetailInfoPtr = std::shared_ptr<LabelDetailInfo>;

} // namespace tintora
