#pragma once
// One row of the album list page: the album's first picture, its name and its count.

#include "mediapicker/AlbumModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace mediapicker {

class TableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TableViewCell";
    using platform::ui::TableViewCell::TableViewCell;
    std::string className() const override { return "TableViewCell"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> imgViewFolderIcon;
    std::shared_ptr<platform::ui::Label> lblFolderName;
    std::shared_ptr<platform::ui::Label> lblFolderImageNo;

    void updateCell(const AlbumModelPtr& album);
};

} // namespace mediapicker
