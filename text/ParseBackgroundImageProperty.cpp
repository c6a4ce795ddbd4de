/*
 * Fills one background image property from a dictionary, passing its numbers through a shared
 * helper that supplies the defaults.
 */
#include "text/ParseBackgroundImageProperty.h"

#include "text/StylePropertyReading.h"

namespace tintora {

BackgroundImagePropertyPtr ParseBackgroundImageProperty::parseBackgroundImageProperty(
    const platform::foundation::Value& dictionary) const {
    // An empty dictionary passes this test and yields a property full of defaults; only a
    // non-dictionary yields null.
    if (!dictionary.asDictionary()) return nullptr;
    namespace rd = style_reading;
    auto p = std::make_shared<BackgroundImageProperty>();
    // The file's reals are read in single precision and widened.
    auto single = [&](const char* key, double fallback) {
        auto v = rd::number(dictionary, key);
        // Narrowing changes the value slightly: 0.1 becomes about 0.1000000015.
        return v ? static_cast<double>(static_cast<float>(*v)) : fallback;
    };
    p->strImageName = rd::text(dictionary, "ImageName");
    p->flImageRatio = single("ImageRatio", 1);
    p->flCenterAtWidth = single("CenterAtWidth", 0.5);
    p->flCenterAtHeight = single("CenterAtHeight", 0.5);
    p->flVisibleWidth = single("VisibleWidth", 1);
    p->flVisibleHeight = single("VisibleHeight", 1);
    return p;
}

} // namespace tintora
