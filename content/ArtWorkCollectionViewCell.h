#pragma once
// One artwork of a pack grid in the sticker chooser: the picture (aspect fit) over a
// spinner that runs while it loads. `presentingImageUrl` names the picture the cell waits
// for, so a load that finishes after the cell was reused for another artwork is dropped.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/VRLoadingAnimationView.h"

#include <memory>
#include <string>

namespace tintora {

class ArtWorkCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "ArtWorkCellIdentifier";
    static constexpr int kIndicatorTag = 10001;
    std::string className() const override { return "ArtWorkCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void showActivityIndicator();
    void hideActivityIndicator();
    bool isShowingActivityIndicator() const;

    std::shared_ptr<platform::ui::ImageView> imgView;
    std::shared_ptr<platform::ui::Label> lblIndex;
    std::string presentingImageUrl;

private:
    std::shared_ptr<VRLoadingAnimationView> m_indicator;
};

} // namespace tintora
