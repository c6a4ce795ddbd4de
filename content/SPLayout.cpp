/*
 * Adds two texts to the shared item's property table and routes the pack keys to the
 * "creativelayout" base URL, leaving any other key to the plain item.
 */
#include "content/SPLayout.h"

namespace tintora {

const SPLayout::PropertyTable& SPLayout::propertyTable() const {
    static const PropertyTable t = [] {
        PropertyTable table = SPShopItem::itemPropertyTable();
        table.push_back(bind("title", &SPLayout::title));
        table.push_back(bind("subtitle", &SPLayout::subtitle));
        return table;
    }();
    return t;
}

void SPLayout::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (!updatePackValue(value, key, kBaseURLKey)) SPShopItem::updateValue(value, key);
}

} // namespace tintora
