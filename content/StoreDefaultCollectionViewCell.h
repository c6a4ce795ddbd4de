#pragma once
// One item of a catalogue grid: its thumbnail, title and subtitle, a GET button, a progress
// view while its pack downloads, and a downloaded mark once its folder exists. A remote
// thumbnail that arrives after the cell was given another item is dropped.

#include "content/AsynchImage.h"
#include "content/StoreCollectionViewDelegate.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "ui/UIHighlightableCVCell.h"

#include <memory>

namespace tintora {

class StoreDefaultCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    static constexpr const char* kReuseIdentifier = "StoreDefaultCollectionViewCell";
    static constexpr int kIndicatorTag = 10001;
    static constexpr const char* kGetTitle = "GET";
    static constexpr const char* kLocalThumbMarker = "shopStaticThumb_";
    std::string className() const override { return "StoreDefaultCollectionViewCell"; }
    void didCreate() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    void setShopItem(const vrnkit::VRObjectPtr& item);
    const vrnkit::VRObjectPtr& shopItem() const { return m_item; }
    void showPrgressView(bool show);
    void updateCellAfterDownload();
    void btnGetPressed();
    void adjustViews();

    std::shared_ptr<platform::ui::ImageView> imageViewBackground;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Label> lblSubTitle;
    std::shared_ptr<platform::ui::Button> btnGet;
    std::shared_ptr<platform::ui::ProgressView> progressView;
    std::shared_ptr<platform::ui::ImageView> imageViewDownloaded;
    std::shared_ptr<AsynchImage> thumbLoader;
    std::weak_ptr<StoreCellItemDelegate> delegate;

private:
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicator;
    platform::ui::ViewPtr m_textScrim;
    vrnkit::VRObjectPtr m_item;
};

} // namespace tintora
