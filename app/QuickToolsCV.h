/*
 * Declares a collection view that supplies its own items, sizes and spacing, so an owner has just
 * to create it and set a delegate to hear about taps. The proportions are stored as ratios of the
 * strip's own size, which lets the same numbers serve different screen widths.
 */
#pragma once
// The horizontal strip of quick tools: six cells, each a thumbnail with the tool's name.
// Cells are h·65/93 wide and as high as the strip.

#include "app/QuickToolsCVDelegate.h"
#include "app/QuickToolsModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <memory>
#include <vector>

namespace tintora {

class QuickToolsCV : public platform::ui::CollectionView,
                     public platform::ui::CollectionViewDataSource,
                     public platform::ui::CollectionViewDelegateFlowLayout {
public:
    // Width divided by height; the item size multiplies the strip's height by it.
    static constexpr double kCellWidthPerHeight = 0.6989247311827957; // 65/93
    // Left and right margin of the section, also taken off the width before the spacing is worked
    // out.
    static constexpr double kSideInset = 24;
    // The gap as a share of the width left between the two side insets, not of the whole strip.
    static constexpr double kSpacingFactor = 0.04281345565749235; // 14/327

    explicit QuickToolsCV(const platform::ui::Rect& frame);
    static std::shared_ptr<QuickToolsCV> create(const platform::ui::Rect& frame) {
        return platform::ui::make<QuickToolsCV>(frame);
    }
    std::string className() const override { return "QuickToolsCV"; }
    void didCreate() override;

    // Cells and taps both index this list, so after changing it the view must be reloaded, or a
    // visible cell may stand for a different tool than the one its tap reports.
    std::vector<QuickToolsModelPtr> quickTools;
    // Null once the delegate is gone, so callers test the result before using it.
    std::shared_ptr<QuickToolsCVDelegate> quickToolsCVDelegate() const { return m_delegate.lock(); }
    void setQuickToolsCVDelegate(const std::shared_ptr<QuickToolsCVDelegate>& d) { m_delegate = d; }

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
    // Used for both line and item spacing. A strip 375 wide gives (375 - 48) * 14/327 = 14.
    double spacing() const { return (bounds().width() - 2 * kSideInset) * kSpacingFactor; }
    // Weak because the panel that owns the strip also sets itself as this delegate; a strong
    // pointer would keep the two alive in a cycle.
    std::weak_ptr<QuickToolsCVDelegate> m_delegate;
};

} // namespace tintora
