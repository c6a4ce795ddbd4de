#pragma once
// One button of the ratio strip: an image view over the whole cell.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

namespace tintora {

class VRNRatioButtonCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "VRNRatioButtonCellIdentifier";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "VRNRatioButtonCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> imgView;
    // The image's name as last set (for tests and tree dumps).
    std::string imageName;
    void showImageNamed(const std::string& name);
};

} // namespace tintora
