#pragma once
// One rendition of a photo-sharing feed item: its size and where to load it.

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class InstaImage : public vrnkit::VRObject {
public:
    double width = 0;
    double height = 0;
    std::string url;

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "InstaImage"; }
};

} // namespace tintora
