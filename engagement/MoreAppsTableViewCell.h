#pragma once
// A row of the "More Apps" table: rounded icon, name, rating count, star image with the
// rating number, and a round "GET" / "OPEN" button; a divider under every row but the last.

#include "engagement/StoreAppRecord.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <optional>

namespace tintora {

class MoreAppsTableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "MoreAppsTableViewCell";
    using platform::ui::TableViewCell::TableViewCell;
    std::string className() const override { return "MoreAppsTableViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void setButtonTitleForInstalledApp(bool installed);

    // "1000 Ratings", "1.0K Ratings" (above a thousand), "1 Rating".
    static std::string subtitleForRatingCount(long count);
    // The star image for an average rating, by whole and half stars rounded down, from none
    // to five ("rating_1.5", "rating_4.5"); every rating has one.
    static std::optional<std::string> ratingImageName(double averageRating);

    std::shared_ptr<platform::ui::ImageView> imgViewThumbnail;
    std::shared_ptr<platform::ui::ImageView> imgRating;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<platform::ui::Label> lblRateNo;
    std::shared_ptr<platform::ui::Button> btnGet;
    std::shared_ptr<platform::ui::View> viewDivider;
    // Whether the title wraps (the larger text sizes, whose rows grow for it) or keeps one line.
    bool titleWraps = false;
    double leftConstraint = 20;
    double rightConstraintContent = 20;
    double rightConstraintButton = 20;
};

} // namespace tintora
