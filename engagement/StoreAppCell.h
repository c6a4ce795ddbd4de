#pragma once
// The store-app list's row: the app's icon, name and rating, and a "GET" button that
// opens the app's store page like the row itself.

#include "engagement/StoreAppRecord.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

#include <functional>

namespace tintora {

class StoreAppCell : public platform::ui::TableViewCell {
public:
    using platform::ui::TableViewCell::TableViewCell;
    std::string className() const override { return "StoreAppCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void setApp(const StoreAppRecord& app);
    // The "GET" button's action.
    std::function<void()> onAccessoryButton;

    std::shared_ptr<platform::ui::ImageView> imgIcon;
    std::shared_ptr<platform::ui::Label> lblName;
    std::shared_ptr<platform::ui::Label> lblRating;
    std::shared_ptr<platform::ui::Button> btnGet;

private:
    std::string m_iconURL;
};

} // namespace tintora
