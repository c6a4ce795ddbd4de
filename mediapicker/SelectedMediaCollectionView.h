#pragma once
// The strip of picked items, in the picker's strip order. A long press lifts an item and
// dragging it moves it to another place in the list itself; the cross of an item asks the
// delegate to remove it. The controller owns the list and reloads the strip after changing
// its count.

#include "mediapicker/Media.h"
#include "mediapicker/PickedPhotoImages.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class SelectedMediaCollectionViewDelegate {
public:
    virtual ~SelectedMediaCollectionViewDelegate() = default;
    virtual void deselectItem(const std::string& identifier) = 0;
    // The user dragged an item to another place (the list is already reordered).
    virtual void selectedMediaDidMove() {}
};

using MediaList = std::vector<MediaPtr>;

class SelectedMediaCollectionView : public platform::ui::CollectionView,
                                    public platform::ui::CollectionViewDataSource,
                                    public platform::ui::CollectionViewDelegateFlowLayout {
public:
    using CollectionView::CollectionView;
    static std::shared_ptr<SelectedMediaCollectionView> create(const platform::graphics::Rect& frame = {});
    std::string className() const override { return "SelectedMediaCollectionView"; }
    void didCreate() override;

    std::int64_t intDragFrom = -1;
    std::int64_t intDragTo = -1;
    std::int64_t intDragEnd = 0;
    std::int64_t intDragBegin = 0;
    std::int64_t intLastActiveCellIndex = 0;
    bool boolVideoSwaped = false;
    platform::graphics::Size szMusicCell;
    std::int64_t selectedMediaCellIndex = -1;
    std::weak_ptr<SelectedMediaCollectionViewDelegate> customDelegate;
    std::shared_ptr<MediaList> selectedMedia;
    // The picker's decoded picks: a thumbnail it can make is scaled from there instead of
    // decoding the photo again (without it, thumbnails come from the library).
    std::shared_ptr<PickedPhotoImages> pickedImages;

    void setSelectedMedia(std::shared_ptr<MediaList> list) { selectedMedia = std::move(list); }
    std::int64_t getNumberOfCollectionViewCell() const;
    void selectedMediaCellNo(std::int64_t index);
    // Scrolls the strip so its last pick shows whole (with its remove cross), as a new pick
    // lands at the end.
    void showLastItem();
    // Moves element a to place b (not an exchange); out of range leaves the list alone.
    void swapMusicPropertyFirstIndex(std::int64_t a, std::int64_t b);
    static std::string setTime(std::int32_t seconds);
    // The item side on a screen `screenWidth` wide.
    static double itemSide(double screenWidth, bool pad);

    // Reordering steps (a long press drives them).
    bool canMoveItemAt(std::int64_t index);
    void dragBeganAt(std::int64_t index);
    void dragEndedAt(std::int64_t index);

    // CollectionViewDataSource
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    bool collectionViewCanMoveItemAtIndexPath(platform::ui::CollectionView* cv,
                                              const platform::ui::IndexPath& ip) override;
    void collectionViewMoveItemAtIndexPath(platform::ui::CollectionView* cv,
                                           const platform::ui::IndexPath& from,
                                           const platform::ui::IndexPath& to) override;
    // CollectionViewDelegateFlowLayout
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* l, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* l, int section) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

private:
    void handleLongPress(platform::ui::LongPressGestureRecognizer& g);
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> m_longPress;
};

} // namespace mediapicker
