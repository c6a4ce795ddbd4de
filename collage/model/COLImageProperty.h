#pragma once
// One photo of a collage: its photo-library identifier, its adjustments and flags, and
// the images loaded for it. A saved collage keeps the list of these as a keyed archive;
// images are never archived (the resume path loads the photo again by its identifier).

#include "platform/foundation/Coding.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class COLImageProperty : public platform::foundation::Coding {
public:
    static constexpr const char* kClassName = "COLImageProperty";

    std::string url; // the photo library's local identifier, as URL text
    platform::graphics::ImagePtr imgImage;
    platform::graphics::ImagePtr imgImageMod;
    std::int64_t imageOrientation = 0;
    bool boolOrientationModified = false;
    std::int64_t iViewID = 0;
    float flHue = 0;
    float flSaturation = 1;
    float flBrightness = 0;
    float flContrast = 1;
    std::int64_t intFilter = 0;
    std::int64_t intCategory = 0;
    bool boolGetBlurImage = false;
    bool boolGetLayoutImgForCell = false;

    static void registerForArchiving();

    std::string className() const override { return kClassName; }
    void encodeWithCoder(platform::foundation::KeyedArchiver& coder) const override;
    void initWithCoder(platform::foundation::KeyedUnarchiver& coder) override;
};

} // namespace tintora
