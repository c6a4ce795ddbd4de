#pragma once
// The strip of overlay thumbnails under the double-exposure canvas: 31 square cells. Row 0
// adds a photo from the library as the overlay, row 1 shows the overlay packaged with the app,
// rows 2 to 30 load "mainBase" + "overlayImages/image_<row>.jpg" from the content servers
// (only a well-formed https base is used; otherwise the cell keeps its placeholder and nothing
// is requested). A tap hands the chosen picture to the delegate; a remote overlay that has not
// loaded answers a tap with the no-connection alert when offline and is ignored otherwise.
//
// Once a remote picture has loaded, a user-defaults flag keyed by its URL is set, and later
// displays of that URL show no spinner.

#include "platform/graphics/Image.h"
#include "platform/net/WebImageOperation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class OverlayCollectionViewDelegate {
public:
    virtual ~OverlayCollectionViewDelegate() = default;
    // Row 0: pick a photo for the overlay (no image); other rows: the chosen picture.
    virtual void didSelectOverlay(int row, const platform::graphics::ImagePtr& image) = 0;
};

class OverlayCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "OverlayCollectionViewCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "OverlayCollectionViewCell"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> thumb;
    platform::graphics::ImagePtr thumbImage;
    platform::graphics::ImagePtr placeHolderImage;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;

    void layoutSubviews() override;
    void prepareForReuse() override;
    // Starts loading a remote picture (a URL that is not well-formed https loads nothing).
    void loadImage(const std::string& url);
    // The URL the cell loads or shows, empty for the local rows.
    const std::string& url() const { return m_url; }
    bool isSpinning() const;

    static bool isUsableOverlayURL(const std::string& url);

private:
    void stopSpinner();
    std::shared_ptr<platform::net::WebImageOperation> m_operation;
    std::string m_url;
    std::string m_cancelGroup;
};

class OverlayCollectionView : public platform::ui::CollectionView,
                              public platform::ui::CollectionViewDataSource,
                              public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kMainBaseKey = "mainBase";

    explicit OverlayCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<OverlayCollectionView> create(const platform::ui::Rect& frame);
    std::string className() const override { return "OverlayCollectionView"; }
    void didCreate() override;

    static constexpr double kItemSide = 60;
    static constexpr double kItemSpacing = 16;
    static constexpr double kSectionInset = 16;
    platform::graphics::EdgeInsets insetForSection{0, kSectionInset, 0, kSectionInset};
    double minimumInteritemSpacingForSection = kItemSpacing;
    platform::graphics::Size sizeForItem{kItemSide, kItemSide};
    platform::graphics::ImagePtr pickerThumb;
    platform::ui::IndexPath mediaPickingIndex{0, 0};
    std::optional<platform::ui::IndexPath> lastSelectedCell;
    static constexpr int kOverlayRows = 31;
    int overlayImageThumbsCount = kOverlayRows;
    std::weak_ptr<OverlayCollectionViewDelegate> overlayCollectionViewDelegate;
    // Where "mainBase" comes from (the content centre unless a test sets another).
    std::function<std::string()> mainBaseProvider;
    // The packaged overlay row 1 shows and hands over. The screen gives the copy it already
    // holds; without one the strip reads the packaged file itself. Either way the picture
    // lives only as long as the strip (never in the process-wide named-image cache).
    platform::graphics::ImagePtr packagedOverlay;

    // The remote URL of a row (2..30), or empty.
    std::string overlayURLForRow(int row) const;
    // Starts loading into the image cache the remote pictures a strip `width` points wide shows
    // before it is scrolled, so the strip of an editor opened soon after finds them there
    // instead of reading and decoding them while the editor opens. Only the cache is filled:
    // the cells' own loads (spinner, progress, the loaded flag) run as they always do.
    // `base` is the content location ("mainBase" of the content centre when not given).
    static void loadFirstRemotePictures(double width, const std::optional<std::string>& base = std::nullopt);
    void selectPickedOverlayCell();
    // A tap on row `row`, as the collection view reports it.
    void didSelectRow(int row);

    // CollectionViewDataSource
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    // CollectionViewDelegate
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    // CollectionViewDelegateFlowLayout
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;
};

} // namespace tintora
