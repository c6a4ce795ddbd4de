/*
 * Fills a filter pack from its record, extending the shop item's property table with two texts.
 */
#include "content/SPFilter.h"

namespace tintora {

const SPFilter::PropertyTable& SPFilter::propertyTable() const {
    static const PropertyTable t = [] {
        PropertyTable table = SPShopItem::itemPropertyTable();
        table.push_back(bind("title", &SPFilter::title));
        table.push_back(bind("subtitle", &SPFilter::subtitle));
        return table;
    }();
    return t;
}

void SPFilter::updateValue(const vrnkit::Value& value, const std::string& key) {
    // The shared pack handling gets each key first; the plain update runs only when it returns
    // false.
    if (!updatePackValue(value, key, kBaseURLKey)) SPShopItem::updateValue(value, key);
}

} // namespace tintora
