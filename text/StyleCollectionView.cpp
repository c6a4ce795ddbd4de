/*
 * Runs a horizontal strip of fonts as its own data source and layout delegate. On creation it
 * copies the text tool's font list into collectionViewModel, and the callbacks read their rows
 * from that array. The choice moves in two ways: a tap tells the delegate and restyles the two
 * cells concerned, while setSelectedFont looks a name up, reloads and scrolls without telling the
 * delegate. Both write selectedFontIndex, which cell set-up reads to decide a cell's look.
 */
#include "text/StyleCollectionView.h"

#include "text/StyleCell.h"
#include "text/StyleController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/DeviceProfile.h"

#include <cmath>
#include <filesystem>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
using platform::graphics::Font;

StyleCollectionView::StyleCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void StyleCollectionView::didCreate() {
    CollectionView::didCreate();
    // shared_from_this needs a shared_ptr that already owns the object, so this wiring is done
    // here and not in the constructor.
    auto self =
        std::static_pointer_cast<StyleCollectionView>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    showsHorizontalScrollIndicator = false;
    registerCellClass<StyleCell>(StyleCell::kReuseIdentifier);
    initConstValue();
    // The order matters: loadCollectionViewModel copies what loadLocalFonts fetched, so swapping
    // the two would leave the strip empty.
    loadLocalFonts();
    loadCollectionViewModel();
}

double StyleCollectionView::cellsPerPage(bool pad, double screenHeight) {
    if (!pad) return 4.5;
    return screenHeight >= 1366 ? 10.5 : 8.5;
}

// The gaps counted are the leading inset plus one after each whole cell. For a 320-point strip
// with 4.5 cells and a gap of 10 that is 5 gaps, so (320 - 50) / 4.5 = 60, and the fifth cell
// shows 30 of its 60 points at the edge.
double StyleCollectionView::cellWidth(double stripWidth, double perPage, double gap) {
    return std::round((stripWidth - gap * (std::floor(perPage) + 1)) / perPage);
}

void StyleCollectionView::initConstValue() {
    const auto& profile = ui::DeviceProfile::current();
    const bool pad = profile.idiom == ui::UserInterfaceIdiom::Pad;
    flCellPerPage = cellsPerPage(pad, profile.screenSize.height);
    cellGap = gapFor(pad);
    // Only a starting value: the size callback replaces it with one worked out from the strip's
    // bounds.
    sizeCell = ui::Size{64, 78};
}

void StyleCollectionView::loadLocalFonts() {
    arrDefaultFontProperties = StyleController::sharedInstance().dataModel->arrFontEntries;
}

void StyleCollectionView::loadCollectionViewModel() {
    collectionViewModel = arrDefaultFontProperties;
}

// Only the last extension goes: "Name-Bold.ttf" gives "Name-Bold", and "Name.v2.ttf" gives
// "Name.v2".
std::string StyleCollectionView::fontBaseName(const fnd::Value& entry) {
    const fnd::Value& name = entry["fontName"];
    return name.isString() ? std::filesystem::path(name.toString()).stem().string() : std::string();
}

void StyleCollectionView::setSelectedFont(const std::string& fontName) {
    // An entry without a file name has an empty base name, so without this check an empty request
    // would select it.
    if (fontName.empty()) return;
    for (std::size_t i = 0; i < collectionViewModel.size(); ++i) {
        if (fontBaseName(collectionViewModel[i]) != fontName) continue;
        // The index must be set before the reload, since cell set-up compares each row with it.
        // The layout pass then brings the cells up to date before the scroll, which is not
        // animated.
        selectedFontIndex = std::int64_t(i);
        reloadData();
        layoutIfNeeded();
        scrollToItemAtIndexPath(ui::IndexPath(0, int(i)),
                                ui::CollectionViewScrollPosition::CenteredHorizontally, false);
        return;
    }
}

int StyleCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return int(collectionViewModel.size());
}

std::shared_ptr<ui::CollectionViewCell>
StyleCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) {
    auto cell =
        std::dynamic_pointer_cast<StyleCell>(cv->dequeueReusableCell(StyleCell::kReuseIdentifier, ip));
    // The negative test comes before the cast to an unsigned type, where -1 would turn into a huge
    // index. A row out of range gets its cell back without set-up.
    if (!cell || ip.item < 0 || std::size_t(ip.item) >= collectionViewModel.size()) return cell;
    const fnd::Value& entry = collectionViewModel[std::size_t(ip.item)];
    const std::string base = fontBaseName(entry);
    const Font font = Font::named(base, 12);
    cell->accessibilityIdentifier = base;
    const fnd::Value& shown = entry["fontShowName"];
    // A font the system cannot load keeps the label's own font, and without a display name
    // shows no text.
    if (!font.isFallback()) cell->lblName->setFont(font);
    cell->lblName->setText(shown.isString() ? shown.toString() : font.isFallback() ? "" : font.familyName());
    // The cell's look follows the chosen row. Setting up a cell of another font means the strip
    // no longer stands for one item's font: the panel applies the item's font again on its
    // next selection.
    if (ip.item == selectedFontIndex) {
        // Cells are reused, so both branches set alpha and border; otherwise a cell could keep the
        // look of the row it showed before.
        cell->lblName->setAlpha(1);
        cell->setBorderWidth(1);
    } else {
        cell->lblName->setAlpha(0.5);
        cell->setBorderWidth(0.2);
        m_selectedStyleIdentifier = -1;
    }
    return cell;
}

std::optional<ui::Size> StyleCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    // Worked out from the current bounds on each call, so a resized strip gets matching cells once
    // its layout asks again.
    sizeCell = ui::Size{cellWidth(bounds().width(), flCellPerPage, cellGap), bounds().height()};
    return sizeCell;
}

std::optional<ui::EdgeInsets>
StyleCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                ui::CollectionViewLayout*, int) {
    // The side insets equal the gap between cells, which is what cellWidth assumes when it counts
    // the leading one.
    return ui::EdgeInsets{0, cellGap, 0, cellGap};
}

std::optional<double>
StyleCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView*,
                                                                             ui::CollectionViewLayout*, int) {
    // In a horizontal flow layout the line spacing runs along the scroll direction, so this is the
    // visible gap between neighbouring cells.
    return cellGap;
}

std::optional<double> StyleCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return 0.0;
}

void StyleCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                 const ui::IndexPath& ip) {
    if (ip.item < 0 || std::size_t(ip.item) >= collectionViewModel.size()) return;
    // Tapping the font already chosen neither tells the delegate nor scrolls.
    if (ip.item == selectedFontIndex) return;
    // The delegate is told first, so during this call getSelectedFontIndex still gives the
    // previous row.
    if (auto d = m_delegate.lock()) d->finishStyleSelectionWithIndex(ip.item);
    // The old cell has to be looked up before selectedFontIndex moves on. A null result is
    // skipped, as set-up gives that row its look when its cell is next made.
    if (auto old = std::dynamic_pointer_cast<StyleCell>(
            cellForItemAtIndexPath(ui::IndexPath(0, int(selectedFontIndex))))) {
        old->deselect();
        m_selectedStyleIdentifier = -1;
    }
    selectedFontIndex = ip.item;
    if (auto cell = std::dynamic_pointer_cast<StyleCell>(cellForItemAtIndexPath(ip))) cell->select();
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
}

} // namespace tintora
