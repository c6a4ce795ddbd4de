/*
 * Builds a catalogue by letting each dictionary child pick its item class from its key, fill a
 * section and join the vector. The snapshot route and the key-by-key updateValue route meet in
 * addSection, but only the snapshot route sorts at the end. After updateValue or
 * createSectionForVRNMoreApps the new section stands last until sortSectionsByOrder is called.
 */
#include "content/SPShopInfo.h"

#include <algorithm>
#include <cctype>

namespace tintora {

void SPShopInfo::createSectionForVRNMoreApps() {
    sections.push_back(SPShopInfoSection::initWithItemClassName("VRNMoreApps"));
}

void SPShopInfo::sortSectionsByOrder() {
    std::stable_sort(sections.begin(), sections.end(),
                     [](const auto& a, const auto& b) { return a->order.toDouble() < b->order.toDouble(); });
}

namespace {

// The item class of the section under `key`; empty for a plain-item section.
std::string shopSectionKindForKey(const std::string& key) {
    // Only the promotion test reads the lowered copy: "PROMOTION_2" gives "Promotion", while
    // "fonts" misses the exact "Fonts" and becomes a plain-item section.
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key == "Fonts") return "SPFontPack";
    if (key == "Filters") return "SPFilter";
    if (key == "CreativeLayouts") return "SPLayout";
    if (key == "Artworks") return "SPArtwork";
    if (lower.rfind("promotion", 0) == 0) return "Promotion";
    return {};
}

} // namespace

std::shared_ptr<SPShopInfo> SPShopInfo::initWithSnapshot(const platform::services::DataSnapshot& shop) {
    if (!SPShopItemList::isDictionary(shop)) return nullptr;
    auto info = std::make_shared<SPShopInfo>();
    auto children = shop.children();
    // Sections of equal order keep the byte order of their keys, as a dictionary has them.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.key() < b.key(); });
    for (const auto& child : children)
        if (SPShopItemList::isDictionary(child)) info->addSection(child, child.key());
    info->sortSectionsByOrder();
    return info;
}

std::shared_ptr<SPShopInfo> SPShopInfo::copy() const {
    // This copies only the pointers to the sections, so the loop gives the new catalogue its own
    // section objects. Without it, a title or list replaced in one catalogue would change in the
    // other too.
    auto out = std::make_shared<SPShopInfo>(*this);
    for (auto& section : out->sections)
        section = std::make_shared<SPShopInfoSection>(*section);
    return out;
}

bool SPShopInfo::listsPrepared() const {
    // A section without a list has nothing to walk and counts as prepared, so a catalogue with no
    // sections is prepared as well.
    return std::all_of(sections.begin(), sections.end(),
                       [](const auto& section) { return !section->items || section->items->prepared(); });
}

void SPShopInfo::addSection(const platform::services::DataSnapshot& node, const std::string& key) {
    const std::string kind = shopSectionKindForKey(key);
    auto section = SPShopInfoSection::initWithItemClassName(kind.empty() ? "SPShopItem" : kind);
    section->updateWithSnapshot(node);
    if (!kind.empty() && !section->items) return; // a known kind needs its items array
    sections.push_back(std::move(section));
}

void SPShopInfo::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (!value.isDictionary()) return; // values of the wrong kind are ignored
    addSection(platform::services::DataSnapshot(key, value), key);
}

} // namespace tintora
