#pragma once
// One section of the content catalogue: items of one kind. The item kind is named by its
// class name ("SPFontPack", "SPFilter", "SPLayout", "SPArtwork", "Promotion",
// "SPShopItem"); a section made with a name no kind has (such as "VRNMoreApps") has no
// item class and matches no kind.

#include "vrnkit/VRObject.h"

#include <memory>
#include <optional>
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
    // Unset until an "items" array was applied (an empty array counts).
    std::optional<std::vector<vrnkit::VRObjectPtr>> items;

    const std::string& sectionType() const { return itemClassName; }
    bool isTypeOf(const std::string& className) const {
        return !itemClassName.empty() && itemClassName == className;
    }
    // A record of the section's kind built from `info`; nullptr without an item class.
    vrnkit::VRObjectPtr makeItem(const vrnkit::Dictionary& info) const;

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "SPShopInfoSection"; }
};

using SPShopInfoSectionPtr = std::shared_ptr<SPShopInfoSection>;

} // namespace tintora
