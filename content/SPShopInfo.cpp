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

void SPShopInfo::updateValue(const vrnkit::Value& value, const std::string& key) {
    const auto* info = value.asDictionary();
    if (!info) return; // values of the wrong kind are ignored
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string kind;
    if (key == "Fonts")
        kind = "SPFontPack";
    else if (key == "Filters")
        kind = "SPFilter";
    else if (key == "CreativeLayouts")
        kind = "SPLayout";
    else if (key == "Artworks")
        kind = "SPArtwork";
    else if (lower.rfind("promotion", 0) == 0)
        kind = "Promotion";
    auto section = SPShopInfoSection::initWithItemClassName(kind.empty() ? "SPShopItem" : kind);
    section->updateWithInfo(*info);
    if (!kind.empty() && !section->items) return; // a known kind needs its items array
    sections.push_back(std::move(section));
}

} // namespace tintora
