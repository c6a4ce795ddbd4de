#pragma once
// One property list of a downloaded collage layout pack in the preference record.

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class LayoutCoder : public vrnkit::VRObject {
public:
    vrnkit::Value order;
    std::string layoutFolder;
    std::string layoutFile; // the property list of the pack this record holds
    std::string className() const override { return "LayoutCoder"; }
    const PropertyTable& propertyTable() const override {
        static const PropertyTable t = {bind("order", &LayoutCoder::order),
                                        bind("layoutFolder", &LayoutCoder::layoutFolder),
                                        bind("layoutFile", &LayoutCoder::layoutFile)};
        return t;
    }
};

} // namespace tintora
