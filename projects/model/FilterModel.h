#pragma once
// The photo editor's filter choice: a category and a filter within it.

#include "vrnkit/VRObject.h"

#include <cstdint>

namespace tintora {

class FilterModel : public vrnkit::VRObject {
public:
    std::int64_t categoryIndex = 0;
    std::int64_t filterIndex = 0;

    std::string className() const override { return "FilterModel"; }
    const PropertyTable& propertyTable() const override {
        static const PropertyTable t = {bind("categoryIndex", &FilterModel::categoryIndex),
                                        bind("filterIndex", &FilterModel::filterIndex)};
        return t;
    }
};

} // namespace tintora
