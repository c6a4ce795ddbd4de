#pragma once
// The horizontal strip of round colour swatches in the recolour panel. Cell 0 opens the
// colour picker (its colour entry is never shown or reported); every other cell is a colour
// read from a packaged property list. The selected swatch carries a ring in the contrast
// colour of its background and is scrolled to the middle. Subclasses read another list by
// overriding `getColorPropertiesFilePath`.

#include "platform/graphics/Color.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "selectivecolor/TNColorCollectionViewDelegate.h"
#include "ui/TNColorCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class TNColorCollectionView : public platform::ui::CollectionView,
                              public platform::ui::CollectionViewDataSource,
                              public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "TNColorCellIdentifier";
    static constexpr const char* kPickerImageName = "TN_picker";

    explicit TNColorCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<TNColorCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<TNColorCollectionView>(frame);
    }
    std::string className() const override { return "TNColorCollectionView"; }
    void didCreate() override;

    std::vector<platform::graphics::Color> arrCellColor;
    // 0 is the picker cell; -1 while a selection is being changed.
    std::int64_t selectedCell = 0;
    std::shared_ptr<TNColorCell> previousSelection;

    void setArrCellColor(std::vector<platform::graphics::Color> colors) { arrCellColor = std::move(colors); }
    std::shared_ptr<TNColorCollectionViewDelegate> customDelegate() const { return m_customDelegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<TNColorCollectionViewDelegate>& d) { m_customDelegate = d; }

    virtual std::string getColorPropertiesFilePath() const;
    // The colours of the palette file, in file order (empty when it is missing or broken).
    std::vector<platform::graphics::Color> parseColorProperties() const;
    // Selects from code without telling the delegate.
    void selectItemAtPosition(std::int64_t index, bool animated);
    // The selected colour; none for the picker cell or no selection.
    std::optional<platform::graphics::Color> getSelectedColor() const;
    // Moves the ring from `previous` to `cell` (either may be null).
    virtual void updateSelectedCell(const std::shared_ptr<TNColorCell>& cell,
                                    const std::shared_ptr<TNColorCell>& previous);

    // ---- collection view protocols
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
    void initialize();
    std::shared_ptr<TNColorCell> colorCellAt(std::int64_t index) const;
    std::weak_ptr<TNColorCollectionViewDelegate> m_customDelegate;
};

} // namespace tintora
