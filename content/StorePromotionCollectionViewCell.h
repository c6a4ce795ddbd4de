#pragma once
// One promotion card of the catalogue: its background picture, title and subtitle in the
// card's colours, and its action button (only when the card has an action link).

#include "content/Promotion.h"
#include "content/StoreCollectionViewDelegate.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace tintora {

class StorePromotionCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "StorePromotionCollectionViewCell";
    std::string className() const override { return "StorePromotionCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    void setPromotion(const std::shared_ptr<Promotion>& promotion);
    const std::shared_ptr<Promotion>& promotion() const { return m_promotion; }
    void btnGetPressed();

    std::shared_ptr<platform::ui::ImageView> imageViewBackground;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<platform::ui::Button> btnGet;
    std::weak_ptr<StoreCellItemDelegate> delegate;

private:
    std::shared_ptr<Promotion> m_promotion;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicator;
};

} // namespace tintora
