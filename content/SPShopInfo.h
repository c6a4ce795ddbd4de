#pragma once
// The parsed content catalogue (the database node "Shop"): sections of downloadable items.
// Known section keys ("Fonts", "Filters", "CreativeLayouts", "Artworks" and any key
// beginning with "promotion" in any case) are kept only with an "items" array; any other
// dictionary becomes a plain-item section.

#include "content/SPShopInfoSection.h"

#include <vector>

namespace tintora {

class SPShopInfo : public vrnkit::VRObject {
public:
    std::vector<SPShopInfoSectionPtr> sections;

    std::size_t numberOfSection() const { return sections.size(); }
    // Appends a section for the name "VRNMoreApps", which has no item class.
    void createSectionForVRNMoreApps();
    // Sections by "order", ascending (stable for equal orders).
    void sortSectionsByOrder();

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    std::string className() const override { return "SPShopInfo"; }
};

} // namespace tintora
