#pragma once
// The pop editor's row of nine swatches (none first, then the presets in raw-value order).
// Each swatch is list height x 34/117 wide, 20 points apart, 20 points from the ends. A tap
// centres the swatch, moves the selection mark and tells the delegate.

#include "effects/core/PhotoPopEffect.h"
#include "effects/editors/EffectSelectionDelegate.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <optional>

namespace tintora {

class PopEffectCollectionView : public platform::ui::CollectionView,
                                public platform::ui::CollectionViewDataSource,
                                public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* cellID = "PopEffectCollectionViewCell";
    explicit PopEffectCollectionView(const platform::ui::Rect& frame = {});
    std::string className() const override { return "PopEffectCollectionView"; }
    void didCreate() override;

    std::weak_ptr<EffectSelectionDelegate> effectSelectionDelegate;
    std::optional<platform::ui::IndexPath> selectedIndex;

    // Selects the red swatch.
    void selectDefaultEffect();
    // Selects the swatch of a preset (without telling the delegate) and centres it.
    void selectEffect(PhotoPopEffectType type);
    // The swatch size for the list's height.
    platform::ui::Size swatchSize() const;

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;

private:
    void updateMarks(const std::optional<platform::ui::IndexPath>& previous);
};

} // namespace tintora
