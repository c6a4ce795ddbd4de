#include "content/SPShopInfoSection.h"

#include "content/Promotion.h"
#include "content/SPArtwork.h"
#include "content/SPFilter.h"
#include "content/SPFontPack.h"
#include "content/SPLayout.h"
#include "platform/foundation/Log.h"

namespace tintora {

namespace {

bool shopSectionKnowsKind(const std::string& name) {
    return name == "SPFontPack" || name == "SPFilter" || name == "SPLayout" || name == "SPArtwork" ||
           name == "Promotion" || name == "SPShopItem";
}

} // namespace

std::shared_ptr<SPShopInfoSection> SPShopInfoSection::initWithItemClassName(const std::string& className) {
    auto s = std::make_shared<SPShopInfoSection>();
    s->itemClassName = shopSectionKnowsKind(className) ? className : std::string();
    s->order = vrnkit::Value(0LL);
    return s;
}

const SPShopInfoSection::PropertyTable& SPShopInfoSection::propertyTable() const {
    static const PropertyTable t = {bind("order", &SPShopInfoSection::order),
                                    bind("title", &SPShopInfoSection::title),
                                    bind("subtitle", &SPShopInfoSection::subtitle)};
    return t;
}

vrnkit::VRObjectPtr SPShopInfoSection::makeItem(const vrnkit::Dictionary& info) const {
    if (itemClassName == "SPFontPack") return VRObject::initWithInfo<SPFontPack>(info);
    if (itemClassName == "SPFilter") return VRObject::initWithInfo<SPFilter>(info);
    if (itemClassName == "SPLayout") return VRObject::initWithInfo<SPLayout>(info);
    if (itemClassName == "SPArtwork") return VRObject::initWithInfo<SPArtwork>(info);
    if (itemClassName == "Promotion") return VRObject::initWithInfo<Promotion>(info);
    if (itemClassName == "SPShopItem") return VRObject::initWithInfo<SPShopItem>(info);
    return nullptr;
}

void SPShopInfoSection::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key != "items") {
        VRObject::updateValue(value, key);
        return;
    }
    const auto* list = value.asArray();
    if (!list) return;
    std::vector<vrnkit::VRObjectPtr> built;
    for (const auto& entry : *list) {
        const auto* info = entry.asDictionary();
        if (!info) {
            // Null (or malformed) entries of a remote list are skipped.
            platform::foundation::log::debug("Shop: an item of a section is not a record; skipped");
            continue;
        }
        if (auto item = makeItem(*info)) built.push_back(std::move(item));
    }
    items = std::move(built);
}

} // namespace tintora
