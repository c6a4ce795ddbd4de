#pragma once
// One item of the picker's grid: the thumbnail, a duration for videos, a cloud mark for
// items not on the device, and the pick number (or a tick) when picked. Its accessibility
// identifier is the item's file name, so scripts can tap "astronaut.png".

#include "platform/photos/Asset.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

namespace platform::photos {

class PhotoPickerCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoPickerCell";

    using ui::CollectionViewCell::CollectionViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void configure(const AssetPtr& asset);
    // 0: not picked; n > 0: picked as n-th; -1: picked, no number (single pick).
    void setPickNumber(int number);
    void setThumbnail(graphics::ImagePtr image);

    const std::string& representedAssetIdentifier() const { return m_assetIdentifier; }
    std::shared_ptr<ui::ImageView> thumbnailView() const { return m_thumbnail; }
    // The cloud mark's glyph (shown for items not on the device).
    std::shared_ptr<ui::Label> cloudMarkLabel() const { return m_cloud; }

private:
    std::shared_ptr<ui::ImageView> m_thumbnail;
    std::shared_ptr<ui::Label> m_duration;
    std::shared_ptr<ui::Label> m_badge;
    std::shared_ptr<ui::View> m_cloudMark; // the cloud glyph on its backing
    std::shared_ptr<ui::Label> m_cloud;
    std::string m_assetIdentifier;
};

} // namespace platform::photos
