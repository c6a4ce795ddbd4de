#pragma once
// A downloadable font pack: URLs on the "fonts" base URL, unpacked into
// Documents/Fonts/<savedFolder>; `fonts` holds its fonts in the reverse of the node's order.

#include "content/SPFont.h"
#include "content/SPShopItem.h"

#include <memory>
#include <vector>

namespace tintora {

class SPFontPack : public SPShopItem {
public:
    static constexpr const char* kBaseURLKey = "fonts";
    static constexpr const char* kFolderName = "Fonts";

    std::string title;
    std::string subtitle;
    std::vector<std::shared_ptr<SPFont>> fonts;

    std::string PackName() const { return savedFolder(); }
    std::filesystem::path savedDirectoryPath() const override { return kindFolderPath(kFolderName); }
    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPFontPack"; }
};

} // namespace tintora
