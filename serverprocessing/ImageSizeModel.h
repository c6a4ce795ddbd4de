#pragma once
// One output size of the text-to-image service, as the "AiArt" node delivers it (texts).

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class ImageSizeModel {
public:
    std::optional<std::string> width;
    std::optional<std::string> height;

    // Both texts as whole numbers (an optional sign, then decimal digits), else nullopt.
    std::optional<int> widthValue() const { return parseDimension(width); }
    std::optional<int> heightValue() const { return parseDimension(height); }
    static std::optional<int> parseDimension(const std::optional<std::string>& text);
};

using ImageSizeModelPtr = std::shared_ptr<ImageSizeModel>;

} // namespace tintora
