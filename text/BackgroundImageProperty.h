#pragma once
// The background image of a style definition: its image name and where it sits. Only the
// name is used by the generators.

#include <memory>
#include <optional>
#include <string>

namespace tintora {

struct BackgroundImageProperty {
    std::optional<std::string> strImageName;
    double flImageRatio = 1;
    double flCenterAtWidth = 0.5;
    double flCenterAtHeight = 0.5;
    double flVisibleWidth = 1;
    double flVisibleHeight = 1;
};

using BackgroundImagePropertyPtr = std::shared_ptr<BackgroundImageProperty>;

} // namespace tintora
