#pragma once
// One square thumbnail of a grid page, with the selection overlay, the pick number (or a
// ring) and, for videos, the duration.

#include "mediapicker/MediaModel.h"
#include "mediapicker/VRTimeLabel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

namespace mediapicker {

class CollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CollectionViewCell";
    using platform::ui::CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "CollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<platform::ui::ImageView> imgViewImagIcon;
    std::shared_ptr<platform::ui::ImageView> imgViewOverLay;
    platform::graphics::ImagePtr thumbnailImage;
    std::string representedAssetIdentifier;
    std::shared_ptr<VRTimeLabel> lblVideoLength;
    std::shared_ptr<platform::ui::ImageView> imageMediaType;
    std::shared_ptr<platform::ui::View> durationUIView;
    std::shared_ptr<platform::ui::Label> lblCount;
    // Marks an item whose file lives only in the cloud.
    std::shared_ptr<platform::ui::ImageView> imgViewCloud;

    void setThumbnailImage(platform::graphics::ImagePtr image);
    void updateCell(const MediaModelPtr& model);
};

} // namespace mediapicker
