/*
 * Fills a section from a node or from single values: "items" becomes a list that builds its models
 * on demand, and other keys go to the bound properties. Both routes end in applyItems. The class
 * name must be set before that, because the list's factory takes a copy of it; a later change
 * would reach makeItem but not a list already made.
 */
#include "content/SPShopInfoSection.h"

#include "content/Promotion.h"
#include "content/SPArtwork.h"
#include "content/SPFilter.h"
#include "content/SPFontPack.h"
#include "content/SPLayout.h"

namespace tintora {

namespace {

// Keep these names in step with shopMakeItemOfKind: a name accepted only here would give a section
// whose entries all have null models.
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

// The item list is not bound here, since it is set through applyItems.
const SPShopInfoSection::PropertyTable& SPShopInfoSection::propertyTable() const {
    static const PropertyTable t = {bind("order", &SPShopInfoSection::order),
                                    bind("title", &SPShopInfoSection::title),
                                    bind("subtitle", &SPShopInfoSection::subtitle)};
    return t;
}

namespace {

vrnkit::VRObjectPtr shopMakeItemOfKind(const std::string& itemClassName, const vrnkit::Dictionary& info) {
    if (itemClassName == "SPFontPack") return vrnkit::VRObject::initWithInfo<SPFontPack>(info);
    if (itemClassName == "SPFilter") return vrnkit::VRObject::initWithInfo<SPFilter>(info);
    if (itemClassName == "SPLayout") return vrnkit::VRObject::initWithInfo<SPLayout>(info);
    if (itemClassName == "SPArtwork") return vrnkit::VRObject::initWithInfo<SPArtwork>(info);
    if (itemClassName == "Promotion") return vrnkit::VRObject::initWithInfo<Promotion>(info);
    if (itemClassName == "SPShopItem") return vrnkit::VRObject::initWithInfo<SPShopItem>(info);
    return nullptr;
}

} // namespace

vrnkit::VRObjectPtr SPShopInfoSection::makeItem(const vrnkit::Dictionary& info) const {
    return shopMakeItemOfKind(itemClassName, info);
}

void SPShopInfoSection::updateWithSnapshot(const platform::services::DataSnapshot& node) {
    // The whole value is asked for only under the other keys; the items node is passed on as a
    // snapshot so that its records are not built here.
    for (const auto& child : node.children()) {
        const std::string key = child.key();
        if (key == "items")
            applyItems(child);
        else
            updateValue(child.value(), key);
    }
}

void SPShopInfoSection::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key != "items") {
        VRObject::updateValue(value, key);
        return;
    }
    // A list given as a value is read through the same list as a node of the database.
    if (value.isArray()) applyItems(platform::services::DataSnapshot("items", value));
}

// The factory captures the class name and not the section, because copied catalogues share the
// list and it can outlive this section. Without a class name, filtered(nullptr) walks the records
// at once and keeps none, as a missing predicate accepts nothing.
void SPShopInfoSection::applyItems(const platform::services::DataSnapshot& node) {
    auto list = SPShopItemList::fromSnapshot(node, [kind = itemClassName](const vrnkit::Dictionary& info) {
        return shopMakeItemOfKind(kind, info);
    });
    if (!list) return; // not a list: the section keeps what it had
    // Without an item class no entry makes an item: the list is there, and empty.
    items = itemClassName.empty() ? list->filtered(nullptr) : std::move(list);
}

} // namespace tintora
