#pragma once
// One category of the photo editor's lookup-table filters: its name with a two-digit
// order prefix ("01.Basic") and the file names of its lookup images, one per filter
// (filter 0 means no filter).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class VRNFilterCategory {
public:
    std::string strCategoryName;
    std::vector<std::string> arrFilters;
    std::int32_t categoryType = 0; // 0: defined by the app

    // The names in order, skipping every name that contains "filterThumbnail.png".
    static std::shared_ptr<VRNFilterCategory> initWithName(const std::string& name,
                                                           const std::vector<std::string>& filters);
    // Same name and type, its own copy of the file names.
    std::shared_ptr<VRNFilterCategory> copy() const;
};

} // namespace tintora
