#pragma once
// One settings row: icon, title, disclosure arrow and a separator line along its top edge.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace tintora {

class SettingsTableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SettingsTableViewCell";

    using TableViewCell::TableViewCell;
    std::string className() const override { return "SettingsTableViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Label> lblText;
    std::shared_ptr<platform::ui::View> viewSeparator;
    std::shared_ptr<platform::ui::ImageView> imgViewArrow;
    std::shared_ptr<platform::ui::ImageView> imgView;
};

} // namespace tintora
