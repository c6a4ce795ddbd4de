#pragma once
// One text item placed on a photo-edit canvas: its style and colour choice, text, scale,
// opacity and rotation state, placement and layout detail.

#include "text/StyleDetailInfo.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class StyleContainerView;

class StyleInfoModel {
public:
    std::string guid;
    std::int64_t styleIndex = 0;
    std::int64_t colorIndex = 0;
    std::int64_t textAlignment = 0;
    double scale = 1;
    double opacity = 1;
    double initialScale = 1;
    double initialArg = 0;
    double flMinimumScale = 0;
    double flCurrentRotation = 0;
    double flTotalRotation = 0;
    double arg = 0;
    std::string strText;
    std::string strColorName;
    platform::graphics::Point initialPoint;
    platform::graphics::Point currentCenter;
    platform::graphics::AffineTransform currentTransform;
    bool isSelectedStyle = false;
    bool autoLineBreak = false;
    StyleDetailInfoPtr styleDetailInfo;

    // While the item is on a canvas: its container and that container's identifier.
    std::int64_t uniqueIdentifier = 0;
    std::shared_ptr<StyleContainerView> viewStyleContainer;
    platform::graphics::Color color = platform::graphics::Color::black();
    platform::graphics::Color colorInverse = platform::graphics::Color::white();
    void setColor(const platform::graphics::Color& c) { color = c; }
    void setColorInverse(const platform::graphics::Color& c) { colorInverse = c; }
    void setColorIndex(std::int64_t i) { colorIndex = i; }
    void setStrColorName(const std::string& name) { strColorName = name; }
    void setOpacity(double o) { opacity = o; }
};

using StyleInfoModelPtr = std::shared_ptr<StyleInfoModel>;

} // namespace tintora
