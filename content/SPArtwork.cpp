/*
 * Maps an artwork record onto the pack's fields, adding four keys to the shop item's table and
 * turning two incoming values into full addresses.
 */
#include "content/SPArtwork.h"

#include "content/ShopInfoCenter.h"

namespace tintora {

const SPArtwork::PropertyTable& SPArtwork::propertyTable() const {
    static const PropertyTable t = [] {
        PropertyTable table = SPShopItem::itemPropertyTable();
        table.push_back(bind("category", &SPArtwork::category));
        table.push_back(bind("colorable", &SPArtwork::colorable));
        table.push_back(bind("items", &SPArtwork::items));
        table.push_back(bind("subtitle", &SPArtwork::subtitle));
        return table;
    }();
    return t;
}

void SPArtwork::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key == "thumbImage") {
        // Base and value are joined as they stand, with no separator added; the base class then
        // stores the result.
        SPShopItem::updateValue(ShopInfoCenter::shared().baseURLForKey(kBaseURLKey) + value.toString(), key);
        return;
    }
    if (key == "detail") {
        // Returning afterwards keeps the raw value from also reaching the base class.
        readDetail(value, ShopInfoCenter::shared().baseURLForKey(kBaseURLKey));
        return;
    }
    SPShopItem::updateValue(value, key);
}

} // namespace tintora
