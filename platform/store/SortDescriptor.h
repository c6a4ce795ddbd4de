#pragma once
// Orders fetch results by one attribute. Unset values come first in ascending order.

#include <string>

namespace platform::store {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

} // namespace platform::store
