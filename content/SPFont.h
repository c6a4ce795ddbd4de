/*
 * Describes a font by two texts filled from a dictionary; SPFontPack builds one for each
 * dictionary entry in its "fonts" list.
 */
#pragma once
// One font of a downloadable font pack.

#include "vrnkit/VRObject.h"

namespace tintora {

class SPFont : public vrnkit::VRObject {
public:
    std::string displayName;
    std::string fileName;

    const PropertyTable& propertyTable() const override {
        static const PropertyTable t = {bind("displayName", &SPFont::displayName),
                                        bind("fileName", &SPFont::fileName)};
        return t;
    }
    std::string className() const override { return "SPFont"; }
};

} // namespace tintora
