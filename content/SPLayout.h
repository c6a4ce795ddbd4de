#pragma once
// A downloadable layout pack of the content catalogue: its URLs are built on the "creativelayout" base
// URL and it unpacks into Documents/Creativelayout/<savedFolder>.

#include "content/SPShopItem.h"

namespace tintora {

class SPLayout : public SPShopItem {
public:
    static constexpr const char* kBaseURLKey = "creativelayout";
    static constexpr const char* kFolderName = "Creativelayout";

    std::string title;
    std::string subtitle;

    std::filesystem::path savedDirectoryPath() const override { return kindFolderPath(kFolderName); }
    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPLayout"; }
};

} // namespace tintora
