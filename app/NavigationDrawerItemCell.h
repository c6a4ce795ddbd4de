#pragma once
// One drawer row: the item's icon and title. A highlighted row is grey.

#include "app/NavigationDrawerItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace tintora {

class NavigationDrawerItemCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "Cell";
    static platform::graphics::Color highlightColor() {
        return platform::graphics::Color::fromBytes(176, 176, 176);
    }

    using TableViewCell::TableViewCell;
    std::string className() const override { return "NavigationDrawerItemCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    // Shows the item; nullptr leaves the row as it is.
    void setItem(const NavigationDrawerItemPtr& item);
    void configureCellWithItem(const NavigationDrawerItemPtr& item);

    std::shared_ptr<platform::ui::ImageView> imgView;
    std::shared_ptr<platform::ui::Label> lblTitle;
    NavigationDrawerItemPtr item;
};

} // namespace tintora
