/*
 * A keyed record whose property table binds each field to its key, so renaming a key changes the
 * keyed form.
 */
#pragma once
// One downloaded font pack in the preference record.

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class FontCoder : public vrnkit::VRObject {
public:
    vrnkit::Value order;
    std::string fontName;
    std::string fontShowName;
    std::string className() const override { return "FontCoder"; }
    const PropertyTable& propertyTable() const override {
        // Built once and shared, since it holds member pointers rather than any instance's values.
        static const PropertyTable t = {bind("order", &FontCoder::order),
                                        bind("fontName", &FontCoder::fontName),
                                        bind("fontShowName", &FontCoder::fontShowName)};
        return t;
    }
};

} // namespace tintora
