#pragma once
// One picked item in the strip: a rounded thumbnail, a type icon and duration for videos,
// and a cross that asks for the item's removal.

#include "mediapicker/VRTimeLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace mediapicker {

class SelectedMediaCellCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SelectedCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "SelectedMediaCellCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::View> selectedCellContainerView;
    std::shared_ptr<platform::ui::ImageView> imgViewMedia;
    std::shared_ptr<platform::ui::ImageView> imgViewMediaType;
    std::shared_ptr<platform::ui::View> viewMediaDuration;
    std::shared_ptr<VRTimeLabel> selectedAssetDuartion;
    std::shared_ptr<platform::ui::Button> crossButton;
    std::string selectedAssetID;
    std::function<void(const std::string&)> crossBtnEvent;

    void btnCancelSelectedVideoAction();
};

} // namespace mediapicker
