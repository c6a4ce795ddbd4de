#pragma once
// The parsed content catalogue (the database node "Shop"): sections of downloadable items.
// Known section keys ("Fonts", "Filters", "CreativeLayouts", "Artworks" and any key
// beginning with "promotion" in any case) are kept only with an "items" array; any other
// dictionary becomes a plain-item section. A section's records are read where they are
// kept, and an item's model is built when it is asked for (SPShopItemList).

#include "content/SPShopInfoSection.h"

#include <vector>

namespace tintora {

class SPShopInfo : public vrnkit::VRObject {
public:
    std::vector<SPShopInfoSectionPtr> sections;

    // The catalogue of the node `shop`, read in place and sorted by order: the sections'
    // items stay in the node until a model is asked for. nullptr when the node is no
    // dictionary.
    static std::shared_ptr<SPShopInfo> initWithSnapshot(const platform::services::DataSnapshot& shop);

    std::size_t numberOfSection() const { return sections.size(); }
    // A catalogue of copies of these sections (their item lists are shared: lists never
    // change, a screen that filters one replaces it).
    std::shared_ptr<SPShopInfo> copy() const;
    // Whether every section's item list was walked (see SPShopItemList::prepare).
    bool listsPrepared() const;
    // Appends a section for the name "VRNMoreApps", which has no item class.
    void createSectionForVRNMoreApps();
    // Sections by "order", ascending (stable for equal orders).
    void sortSectionsByOrder();

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    std::string className() const override { return "SPShopInfo"; }

private:
    void addSection(const platform::services::DataSnapshot& node, const std::string& key);
};

} // namespace tintora
