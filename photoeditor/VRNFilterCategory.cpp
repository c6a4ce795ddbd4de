/*
 * Turns a list of file names into a filter category, dropping the thumbnail entry so that a
 * position in the remaining list is the filter's index, and duplicates a category by value.
 */
#include "photoeditor/VRNFilterCategory.h"

namespace tintora {

std::shared_ptr<VRNFilterCategory> VRNFilterCategory::initWithName(const std::string& name,
                                                                   const std::vector<std::string>& filters) {
    auto category = std::make_shared<VRNFilterCategory>();
    category->strCategoryName = name;
    for (const auto& file : filters)
        if (file.find("filterThumbnail.png") == std::string::npos) category->arrFilters.push_back(file);
    return category;
}

std::shared_ptr<VRNFilterCategory> VRNFilterCategory::copy() const {
    return std::make_shared<VRNFilterCategory>(*this);
}

} // namespace tintora
