/*
 * Runs a single-choice horizontal strip of style names that is its own data source and delegate.
 * `setEntries` filters and reloads, after which the collection view calls back for the count, the
 * cells and their widths; taps reach `selectItem`, which moves the mark, tells `styleCVDelegate`
 * and scrolls. `selectedIndex` holds the choice and cells are painted from it, so a cell's own
 * mark is never the source. Filling the list reports nothing; that takes a separate call to
 * `reportSelection`.
 */
#include "serverprocessing/StyleCV.h"

#include "platform/ui/CollectionViewFlowLayout.h"
#include "serverprocessing/StyleCVCell.h"

namespace tintora {

using namespace platform::ui;

StyleCV::StyleCV(const Rect& frame) : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void StyleCV::didCreate() {
    CollectionView::didCreate();
    // This sideways layout takes the place of the one passed to the constructor.
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    showsHorizontalScrollIndicator = false;
    // Registration and dequeuing both use this string, so it has to be set first and left
    // unchanged.
    cellID = StyleCVCell::kReuseIdentifier;
    registerCellClass<StyleCVCell>(cellID);
    accessibilityIdentifier = "styleCV";
    // Done here and not in the constructor, where no shared_ptr owns the object yet and
    // `shared_from_this` would fail.
    auto self = std::static_pointer_cast<StyleCV>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
}

void StyleCV::setEntries(const std::vector<PromptSyleModelPtr>& entries) {
    StyleArr.clear();
    // An entry without a prompt text would give a cell of zero width and an empty style name, so
    // null, unset and empty ones are left out.
    for (const auto& e : entries)
        if (e && e->prompt && !e->prompt->empty()) StyleArr.push_back(e);
    // If the list shrinks from 6 entries to 2, index 5 returns to 0 but index 1 stays, whichever
    // style is now there.
    if (selectedIndex >= int(StyleArr.size())) selectedIndex = 0;
    reloadData();
}

std::string StyleCV::labelText(int index) const {
    if (index < 0 || index >= int(StyleArr.size())) return {};
    return StyleArr[std::size_t(index)]->prompt.value_or("");
}

void StyleCV::reportSelection() {
    if (selectedIndex < 0 || selectedIndex >= int(StyleArr.size())) return;
    // The style goes out as the text shown in the cell. If the delegate no longer exists, the
    // report is dropped.
    if (auto d = styleCVDelegate.lock()) d->didSelectStyle(labelText(selectedIndex));
}

void StyleCV::selectItem(int index) {
    if (index < 0 || index >= int(StyleArr.size())) return;
    // Must come before `selectedIndex` is overwritten, or the old cell would keep its mark. A
    // lookup without a cell is skipped, as display repaints from the index.
    if (auto old =
            std::dynamic_pointer_cast<StyleCVCell>(cellForItemAtIndexPath(IndexPath{0, selectedIndex})))
        old->setSelectedState(false);
    selectedIndex = index;
    if (auto cell = std::dynamic_pointer_cast<StyleCVCell>(cellForItemAtIndexPath(IndexPath{0, index})))
        cell->setSelectedState(true);
    reportSelection();
    scrollToItemAtIndexPath(IndexPath{0, index}, CollectionViewScrollPosition::CenteredHorizontally, true);
}

int StyleCV::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return int(StyleArr.size());
}

std::shared_ptr<CollectionViewCell> StyleCV::collectionViewCellForItemAtIndexPath(CollectionView* cv,
                                                                                  const IndexPath& ip) {
    auto base = cv->dequeueReusableCell(cellID, ip);
    if (auto cell = std::dynamic_pointer_cast<StyleCVCell>(base)) {
        cell->styleCVLabel->setText(labelText(ip.item));
        cell->accessibilityIdentifier = "style:" + labelText(ip.item);
        cell->setSelectedState(ip.item == selectedIndex);
    }
    return base;
}

void StyleCV::collectionViewWillDisplayCell(CollectionView*, CollectionViewCell* cell, const IndexPath& ip) {
    if (auto c = dynamic_cast<StyleCVCell*>(cell)) {
        // Refreshes the mark and text once more, since the selection may have moved between
        // dequeuing and display.
        c->setSelectedState(ip.item == selectedIndex);
        c->styleCVLabel->setText(labelText(ip.item));
    }
}

void StyleCV::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    selectItem(ip.item);
}

std::optional<Size> StyleCV::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*,
                                                                        CollectionViewLayout*,
                                                                        const IndexPath& ip) {
    // The width grows by 11 per byte of the name, not by measured text: a name of 5 ASCII letters
    // gives 55 by 30.
    return Size{11.0 * double(labelText(ip.item).size()), 30};
}

std::optional<EdgeInsets> StyleCV::collectionViewLayoutInsetForSectionAtIndex(CollectionView*,
                                                                              CollectionViewLayout*, int) {
    return EdgeInsets{0, 16, 0, 16};
}

std::optional<double> StyleCV::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*,
                                                                                       CollectionViewLayout*,
                                                                                       int) {
    return 0.0;
}

std::optional<double>
StyleCV::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                      int) {
    return 0.0;
}

} // namespace tintora
