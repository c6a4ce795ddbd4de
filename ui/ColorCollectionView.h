#pragma once
// A horizontal strip of circular colour swatches read from a packaged colour list. Seven
// swatches fill the width; the chosen one has a ring and is drawn 10 points taller.
// Subclasses name their own list and cell sizes through the hooks.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "ui/ColorCollectionViewDelegate.h"
#include "ui/ColorProperty.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class ColorCollectionView : public platform::ui::CollectionView,
                            public platform::ui::CollectionViewDataSource,
                            public platform::ui::CollectionViewDelegateFlowLayout {
public:
    explicit ColorCollectionView(const platform::ui::Rect& frame);
    template <class T = ColorCollectionView>
    static std::shared_ptr<T> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<T>(frame);
    }
    std::string className() const override { return "ColorCollectionView"; }
    void didCreate() override;

    bool enableCustomColorPicker = false;
    std::int64_t intNumberOfCells = 0;
    std::int64_t intCellPerPage = 7;
    std::int64_t selectedIndex = 0;
    std::int64_t selectedIndexPrev = 0;
    std::vector<std::shared_ptr<ColorProperty>> arrMuColorProperty;
    double flCornerRadius = 0;
    platform::ui::Size sizeCell;

    std::shared_ptr<ColorCollectionViewDelegate> colorCollectionViewDelegate() const {
        return m_colorDelegate.lock();
    }
    void setColorCollectionViewDelegate(const std::shared_ptr<ColorCollectionViewDelegate>& d) {
        m_colorDelegate = d;
    }

    // Selects without telling the delegate.
    void selectItem(std::int64_t index);
    // Hosts call it after changing the strip's frame.
    void adjustRequriedThings();
    void zoomOutSelectedCellAnimated(bool animated);

    // ---- hooks
    virtual std::string getColorPlist() const { return "ColorPanelProperties"; }
    virtual std::int64_t getSelectedColorIndex() const { return 1; }
    // One size for every cell: a seventh of the width, rounded to whole points (ties to
    // even), by the full height.
    virtual platform::ui::Size getCellSize();
    virtual double getCellZoomScale() const;

    // ---- collection view protocols
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* sv, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* sv) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView* sv) override;

private:
    void initialize();
    void styleRing(platform::ui::View& ring) const;
    std::weak_ptr<ColorCollectionViewDelegate> m_colorDelegate;
};

} // namespace tintora
