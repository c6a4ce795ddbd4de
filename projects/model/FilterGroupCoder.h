/*
 * A keyed record whose fields are reached through its property table, so a new field also needs a
 * bind entry there.
 */
#pragma once
// One downloaded filter group in the preference record.

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class FilterGroupCoder : public vrnkit::VRObject {
public:
    vrnkit::Value order;
    std::string filterGroupName;
    std::string filterCategoryName;
    std::string className() const override { return "FilterGroupCoder"; }
    const PropertyTable& propertyTable() const override {
        // Built on the first call and shared by all instances; it holds member pointers, not
        // values.
        static const PropertyTable t = {bind("order", &FilterGroupCoder::order),
                                        bind("filterGroupName", &FilterGroupCoder::filterGroupName),
                                        bind("filterCategoryName", &FilterGroupCoder::filterCategoryName)};
        return t;
    }
};

} // namespace tintora
