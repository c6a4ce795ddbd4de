/*
 * Fills a font pack from its record: the font list is built here, and other keys take the shared
 * pack route.
 */
#include "content/SPFontPack.h"

namespace tintora {

const SPFontPack::PropertyTable& SPFontPack::propertyTable() const {
    static const PropertyTable t = [] {
        PropertyTable table = SPShopItem::itemPropertyTable();
        table.push_back(bind("title", &SPFontPack::title));
        table.push_back(bind("subtitle", &SPFontPack::subtitle));
        return table;
    }();
    return t;
}

void SPFontPack::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key == "fonts") {
        const auto* list = value.asArray();
        // A value that is not a list leaves the current fonts untouched.
        if (!list) return;
        fonts.clear();
        // Inserting at the front reverses the order: A, B, C ends as C, B, A.
        for (const auto& entry : *list)
            if (const auto* info = entry.asDictionary())
                fonts.insert(fonts.begin(), VRObject::initWithInfo<SPFont>(*info));
        return;
    }
    if (!updatePackValue(value, key, kBaseURLKey)) SPShopItem::updateValue(value, key);
}

} // namespace tintora
