#pragma once
// An artwork (sticker) pack of the catalogue. Its images are fetched one by one, so it
// counts as downloaded; "thumbImage" and "detail" are built on the "artworks" base URL,
// every other key is kept as the node gives it.

#include "content/SPShopItem.h"

namespace tintora {

class SPArtwork : public SPShopItem {
public:
    static constexpr const char* kBaseURLKey = "artworks";

    std::string category;
    vrnkit::Value colorable;
    vrnkit::Value items;
    std::string subtitle;

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPArtwork"; }
};

} // namespace tintora
