#pragma once
// One section of the content catalogue: items of one kind. The item kind is named by its
// class name ("SPFontPack", "SPFilter", "SPLayout", "SPArtwork", "Promotion",
// "SPShopItem"); a section made with a name no kind has (such as "VRNMoreApps") has no
// item class and matches no kind.

#include "content/SPShopItemList.h"
#include "vrnkit/VRObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class SPShopInfoSection : public vrnkit::VRObject {
public:
    static std::shared_ptr<SPShopInfoSection> initWithItemClassName(const std::string& className);

    // The item kind's class name; empty when the name given is no kind.
    std::string itemClassName;
    vrnkit::Value order = vrnkit::Value(0LL);
    std::string title;
    std::string subtitle;
    // Unset until an "items" array was applied (an empty array counts). Its models are built
    // as they are asked for.
    SPShopItemListPtr items;

    const std::string& sectionType() const { return itemClassName; }
    bool isTypeOf(const std::string& className) const {
        return !itemClassName.empty() && itemClassName == className;
    }
    // A record of the section's kind built from `info`; nullptr without an item class.
    vrnkit::VRObjectPtr makeItem(const vrnkit::Dictionary& info) const;
    // Applies a section node read in place: its "items" list keeps its records where they
    // are; the other keys are applied as updateValue applies them.
    void updateWithSnapshot(const platform::services::DataSnapshot& node);

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPShopInfoSection"; }

private:
    void applyItems(const platform::services::DataSnapshot& node);
};

using SPShopInfoSectionPtr = std::shared_ptr<SPShopInfoSection>;

} // namespace tintora
