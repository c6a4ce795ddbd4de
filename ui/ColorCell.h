#pragma once
// The swatch strip's cell: a circular swatch image and a circular selection ring.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

namespace tintora {

class ColorCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "colorCellIdentifier";
    std::string className() const override { return "ColorCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> imgViewColorThumb;
    platform::ui::ViewPtr viewSelection;
};

} // namespace tintora
