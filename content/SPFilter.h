#pragma once
// A downloadable filter pack of the content catalogue: its URLs are built on the "filters" base
// URL and it unpacks into Documents/Filters/<savedFolder>.

#include "content/SPShopItem.h"

namespace tintora {

class SPFilter : public SPShopItem {
public:
    static constexpr const char* kBaseURLKey = "filters";
    static constexpr const char* kFolderName = "Filters";

    std::string title;
    std::string subtitle;

    std::filesystem::path savedDirectoryPath() const override { return kindFolderPath(kFolderName); }
    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPFilter"; }
};

} // namespace tintora
