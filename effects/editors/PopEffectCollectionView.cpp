/*
 * Shows the colour presets as a horizontal row of swatches and reports a tapped one to a delegate.
 * selectedIndex decides which swatch is marked; both selectEffect and a tap change it and then
 * call updateMarks to correct the cells at hand. Cells that are filled or displayed later read
 * selectedIndex themselves. Only a tap calls the delegate, so an owner can set the selection from
 * code without getting a call back.
 */
#include "effects/editors/PopEffectCollectionView.h"

#include "effects/editors/PopEffectCollectionViewCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <cstdio>

namespace tintora {

namespace ui = platform::ui;

PopEffectCollectionView::PopEffectCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void PopEffectCollectionView::didCreate() {
    CollectionView::didCreate();
    registerCellClass<PopEffectCollectionViewCell>(cellID);
    // The cast relies on the constructor, which passes a flow layout to the base class.
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    layout->minimumLineSpacing = 20;
    layout->minimumInteritemSpacing = 20;
    layout->sectionInset = ui::EdgeInsets{0, 20, 0, 20};
    showsHorizontalScrollIndicator = false;
    accessibilityIdentifier = "popEffectList";
}

ui::Size PopEffectCollectionView::swatchSize() const {
    const double h = bounds().size.height;
    return {h * 34.0 / 117.0, h};
}

void PopEffectCollectionView::selectDefaultEffect() {
    selectEffect(PhotoPopEffectType::red);
}

void PopEffectCollectionView::selectEffect(PhotoPopEffectType type) {
    const auto previous = selectedIndex;
    // Uses the raw value as the row, so raw values have to run from 0 in the order of
    // allPhotoPopEffectTypes. The tap handler relies on the same match in the other direction.
    selectedIndex = ui::IndexPath(0, int(type));
    updateMarks(previous);
    reloadData();
    // The reloaded items get their positions now, so the scroll below has a place to go to.
    layoutIfNeeded();
    scrollToItemAtIndexPath(*selectedIndex, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
}

int PopEffectCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return int(allPhotoPopEffectTypes().size());
}

std::shared_ptr<ui::CollectionViewCell>
PopEffectCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                              const ui::IndexPath& ip) {
    auto cell = cv->dequeueReusableCell(cellID, ip);
    if (auto pop = std::dynamic_pointer_cast<PopEffectCollectionViewCell>(cell)) {
        pop->configure(allPhotoPopEffectTypes()[std::size_t(ip.item)]);
        pop->selectedView->setHidden(!(selectedIndex && *selectedIndex == ip));
    }
    return cell;
}

std::optional<platform::graphics::Size> PopEffectCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    const auto size = swatchSize();
    char line[160];
    std::snprintf(line, sizeof line, "CV bound {{%g, %g}, {%g, %g}}", bounds().origin.x, bounds().origin.y,
                  bounds().size.width, bounds().size.height);
    platform::foundation::log::debug(line);
    std::snprintf(line, sizeof line, "CV size >> %g %g", size.height, size.width);
    platform::foundation::log::debug(line);
    return size;
}

// Sets the mark once more just before display, because a cell may have been filled before the
// selection changed, when updateMarks could not reach it.
void PopEffectCollectionView::collectionViewWillDisplayCell(ui::CollectionView*, ui::CollectionViewCell* cell,
                                                            const ui::IndexPath& ip) {
    if (auto* pop = dynamic_cast<PopEffectCollectionViewCell*>(cell))
        pop->selectedView->setHidden(!(selectedIndex && *selectedIndex == ip));
}

void PopEffectCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                     const ui::IndexPath& ip) {
    auto type = photoPopEffectTypeFromRaw(ip.item);
    // A row without a matching preset is ignored before anything changes.
    if (!type) return;
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    const auto previous = selectedIndex;
    selectedIndex = ip;
    updateMarks(previous);
    if (auto d = effectSelectionDelegate.lock()) d->didSelectEffect(*type);
}

// Hides first and shows second. When the same swatch is tapped again both paths are equal, and the
// reverse order would leave it unmarked.
void PopEffectCollectionView::updateMarks(const std::optional<ui::IndexPath>& previous) {
    if (previous)
        if (auto cell =
                std::dynamic_pointer_cast<PopEffectCollectionViewCell>(cellForItemAtIndexPath(*previous)))
            cell->selectedView->setHidden(true);
    if (selectedIndex)
        if (auto cell = std::dynamic_pointer_cast<PopEffectCollectionViewCell>(
                cellForItemAtIndexPath(*selectedIndex)))
            cell->selectedView->setHidden(false);
}

} // namespace tintora
