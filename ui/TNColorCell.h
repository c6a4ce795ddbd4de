#pragma once
// The circular cell of the selective-colour palettes; the palettes show and hide its ring.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

namespace tintora {

class TNColorCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "TNColorCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> imgView;
    platform::ui::ViewPtr viewSelection;
};

} // namespace tintora
