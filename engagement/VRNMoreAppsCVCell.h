#pragma once
// A cell of the maker's-apps lists: a card with the app's picture, its rating picture and
// its name.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace tintora {

class VRNMoreAppsCVCell : public platform::ui::CollectionViewCell {
public:
    using platform::ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "VRNMoreAppsCVCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    virtual void adjustViews();

    std::shared_ptr<platform::ui::View> viewParent;
    std::shared_ptr<platform::ui::ImageView> imgViewThumbnail;
    std::shared_ptr<platform::ui::ImageView> imgRating;
    std::shared_ptr<platform::ui::Label> lblTitle;
};

} // namespace tintora
