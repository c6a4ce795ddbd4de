#pragma once
// One colour of the preferred palette in the preference record. The colour's keyed form
// is {"red", "green", "blue", "alpha"} with components in [0, 1].

#include "vrnkit/VRObject.h"

#include "platform/graphics/Color.h"

namespace vrnkit {
template <> struct ValueTraits<platform::graphics::Color> {
    static Value to(const platform::graphics::Color& c) {
        return Dictionary{{"red", c.red}, {"green", c.green}, {"blue", c.blue}, {"alpha", c.alpha}};
    }
    static platform::graphics::Color from(const Value& v) {
        return platform::graphics::Color(v["red"].toDouble(), v["green"].toDouble(), v["blue"].toDouble(),
                                         v.contains("alpha") ? v["alpha"].toDouble() : 1.0);
    }
};
} // namespace vrnkit

namespace tintora {

class ColorCoder : public vrnkit::VRObject {
public:
    vrnkit::Value order;
    platform::graphics::Color color;
    std::string colorImageName;

    std::string className() const override { return "ColorCoder"; }
    const PropertyTable& propertyTable() const override {
        static const PropertyTable t = {bind("order", &ColorCoder::order), bind("color", &ColorCoder::color),
                                        bind("colorImageName", &ColorCoder::colorImageName)};
        return t;
    }
};

} // namespace tintora
