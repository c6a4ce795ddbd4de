#pragma once
// The filter panel's strip of square previews for one category. Each shown cell asks the
// image loader for its filter's lookup image and renders the preview off the main thread;
// a tap on a filter whose lookup image has arrived reports it to the panel.

#include "photoeditor/FilterCollectionViewCell.h"
#include "photoeditor/FilterFlowLayout.h"

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tintora {

class FilterCollectionViewDelegate {
public:
    virtual ~FilterCollectionViewDelegate() = default;
    virtual void filterSelected(std::int64_t filterIndex) = 0;
    // The preview of a filter of `category` with its fetched lookup image (any thread).
    virtual platform::graphics::ImagePtr
    getThumbnailForFilterIndex(std::int64_t filterIndex, std::int64_t category,
                               const platform::graphics::ImagePtr& filterImage) = 0;
};

class FilterCollectionView : public platform::ui::CollectionView,
                             public platform::ui::CollectionViewDataSource,
                             public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kCellSide = 54;
    static constexpr double kItemSpacing = 5;
    static constexpr double kLineSpacing = 10;
    // The flow layout's own default item spacing, which the inset estimate uses.
    static constexpr double kLayoutDefaultSpacing = 10;

    explicit FilterCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<FilterCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<FilterCollectionView>(frame);
    }
    std::string className() const override { return "FilterCollectionView"; }
    void didCreate() override;
    void initialize();

    platform::ui::Size szCell{kCellSide, kCellSide};
    std::int64_t intNumberOfCell = 0;
    std::int64_t intSelectedCell = 0;
    std::int64_t intDeSelectedCell = 0;
    std::int64_t intCategory = 0;
    std::int64_t intAppliedCategory = 0;
    std::optional<platform::ui::IndexPath> lastSelectedPath;

    std::shared_ptr<FilterCollectionViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<FilterCollectionViewDelegate>& d) { m_delegate = d; }
    void setIntNumberOfCell(std::int64_t n) { intNumberOfCell = n; }

    // Reloads and keeps the strip where it was.
    void reloadSections(const std::vector<int>& sections);

    // Left and right inset that centres a strip of `n` cells narrower than `width`.
    static double horizontalInsetFor(std::int64_t n, double width);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;

private:
    void setHighlight(std::int64_t row, bool on);
    std::weak_ptr<FilterCollectionViewDelegate> m_delegate;
};

} // namespace tintora
