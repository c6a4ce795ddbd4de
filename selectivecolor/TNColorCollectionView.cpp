/*
 * Fills a horizontal strip of colour cells from a property list and keeps one of them marked as
 * selected. The view is its own data source and layout delegate: the list is parsed once at
 * creation into `arrCellColor`, whose index is also the cell's row, so the first entry belongs to
 * the picker cell. Selection lives in two members that must change together, `selectedCell` (the
 * row) and `previousSelection` (the cell object whose ring is to be hidden next). A tap and a
 * selection from code both update them, move the ring and scroll, but only the tap goes on to the
 * delegate.
 */
#include "selectivecolor/TNColorCollectionView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Device.h"
#include "ui/ImageEffects.h"
#include "ui/VRNColor.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
namespace log = platform::foundation::log;

TNColorCollectionView::TNColorCollectionView(const Rect& frame)
    : CollectionView(frame, CollectionViewFlowLayout::create()) {}

// Set-up waits for this hook because `initialize` calls `shared_from_this`, which needs a shared
// pointer that already owns the object and so cannot work in the constructor.
void TNColorCollectionView::didCreate() {
    CollectionView::didCreate();
    initialize();
}

void TNColorCollectionView::initialize() {
    auto self =
        std::static_pointer_cast<TNColorCollectionView>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    // The path getter is virtual, and construction is over by now, so a subclass's override
    // decides which list is read.
    arrCellColor = parseColorProperties();
    alwaysBounceHorizontal = true;
    // The unchecked cast holds because the constructor passes a flow layout; another layout class
    // there would make the next line undefined behaviour.
    auto layout = std::static_pointer_cast<CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ScrollDirection::Horizontal;
    registerCellClass<TNColorCell>(kCellIdentifier);
    selectedCell = 0;
}

std::string TNColorCollectionView::getColorPropertiesFilePath() const {
    return platform::foundation::Bundle::main().pathForResource("TNColorProperties", "plist");
}

// Each failure returns an empty list after a warning, and the strip then has no cells, not even
// the picker. A readable list without a `ColorCodes` array gives the same result silently. Every
// array entry is kept, since dropping one would shift the rows after it.
std::vector<Color> TNColorCollectionView::parseColorProperties() const {
    std::vector<Color> colors;
    const std::string path = getColorPropertiesFilePath();
    if (path.empty()) {
        log::warning("TNColorCollectionView: the palette file is missing");
        return colors;
    }
    std::string error;
    auto plist = platform::foundation::PropertyList::readFile(path, &error);
    if (!plist) {
        log::warning("TNColorCollectionView: the palette file cannot be read: " + error);
        return colors;
    }
    if (auto codes = (*plist)["ColorCodes"].asArray())
        for (const auto& code : *codes)
            colors.push_back(VRNColor::colorWithHexaValue(code.toString(), 1.0));
    return colors;
}

// Null for a row outside the palette and whenever the collection view yields no `TNColorCell`, so
// callers must accept null.
std::shared_ptr<TNColorCell> TNColorCollectionView::colorCellAt(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(arrCellColor.size())) return nullptr;
    return std::dynamic_pointer_cast<TNColorCell>(
        cellForItemAtIndexPath(IndexPath(0, static_cast<int>(index))));
}

// Hiding comes before showing because both arguments can be the same cell, as when the selected
// swatch is tapped again; the other order would leave it without a ring.
void TNColorCollectionView::updateSelectedCell(const std::shared_ptr<TNColorCell>& cell,
                                               const std::shared_ptr<TNColorCell>& previous) {
    if (previous) previous->viewSelection->setHidden(true);
    if (cell) {
        cell->viewSelection->setHidden(false);
        const Color background = cell->backgroundColor().value_or(Color::clear());
        cell->viewSelection->setBorderColor(VRNColor::vrnBinaryInvertColorFromColor(background));
    }
}

// An index outside the palette works as a deselection: with 10 colours, index 12 hides the old
// ring, leaves `previousSelection` null and scrolls nowhere, and `getSelectedColor` then returns
// none.
void TNColorCollectionView::selectItemAtPosition(std::int64_t index, bool animated) {
    selectedCell = -1;
    updateSelectedCell(nullptr, previousSelection);
    selectedCell = index;
    const bool valid = index >= 0 && index < static_cast<std::int64_t>(arrCellColor.size());
    // `selectedCell` has to be set before this reload, since the data source compares each row
    // with it to decide on the ring.
    if (valid) reloadItems({IndexPath(0, static_cast<int>(index))});
    previousSelection = colorCellAt(index);
    updateSelectedCell(previousSelection, nullptr);
    if (valid)
        scrollToItemAtIndexPath(IndexPath(0, static_cast<int>(index)),
                                CollectionViewScrollPosition::CenteredHorizontally, animated);
}

std::optional<Color> TNColorCollectionView::getSelectedColor() const {
    // The strict lower bound excludes both the picker's row 0 and the -1 of no selection.
    if (selectedCell > 0 && selectedCell < static_cast<std::int64_t>(arrCellColor.size()))
        return arrCellColor[static_cast<std::size_t>(selectedCell)];
    return std::nullopt;
}

int TNColorCollectionView::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    return static_cast<int>(arrCellColor.size());
}

std::shared_ptr<CollectionViewCell>
TNColorCollectionView::collectionViewCellForItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<TNColorCell>(dequeueReusableCell(kCellIdentifier, ip));
    if (!cell) return dequeueReusableCell(kCellIdentifier, ip);
    const auto row = static_cast<std::size_t>(ip.item);
    if (row < arrCellColor.size()) cell->setBackgroundColor(arrCellColor[row]);
    cell->accessibilityIdentifier = "TNColorCell" + std::to_string(row);
    // Cells are reused, so both branches set the icon's visibility; otherwise a cell that once
    // served as the picker would keep its icon over a colour. The clear background replaces the
    // palette entry set just above.
    if (row == 0) {
        cell->imgView->setHidden(false);
        cell->imgView->setImage(
            ImageEffects::vrn_imageWithName(kPickerImageName, platform::foundation::Bundle::main()));
        cell->setBackgroundColor(Color::clear());
    } else {
        cell->imgView->setHidden(true);
    }
    if (static_cast<std::int64_t>(row) == selectedCell) {
        cell->viewSelection->setHidden(false);
        // Remembers the object now standing for the selected row, so that the next selection hides
        // the ring on this cell and not on one used earlier.
        previousSelection = cell;
    } else {
        cell->viewSelection->setHidden(true);
    }
    return cell;
}

void TNColorCollectionView::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    const std::int64_t row = ip.item;
    selectedCell = row;
    auto cell = colorCellAt(row);
    auto old = previousSelection;
    previousSelection = cell;
    updateSelectedCell(cell, old);
    scrollToItemAtIndexPath(ip, CollectionViewScrollPosition::CenteredHorizontally, true);
    // The delegate is told last, when row, ring and scroll position are already updated, so it can
    // query the strip from its callback. Without a delegate the selection still changes.
    auto delegate = customDelegate();
    if (!delegate) return;
    if (row != 0) {
        if (row < static_cast<std::int64_t>(arrCellColor.size()))
            delegate->colorSelectedFromColorCollection(arrCellColor[static_cast<std::size_t>(row)]);
    } else {
        delegate->colorPickerSelectedFromColorCollection();
    }
}

std::optional<platform::graphics::Size>
TNColorCollectionView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*, CollectionViewLayout*,
                                                                  const IndexPath&) {
    const double side = Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad ? 40 : 35;
    return platform::graphics::Size{side, side};
}

std::optional<platform::graphics::EdgeInsets>
TNColorCollectionView::collectionViewLayoutInsetForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                  int) {
    return platform::graphics::EdgeInsets{0, 10, 0, 10};
}

std::optional<double>
TNColorCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*,
                                                                               CollectionViewLayout*, int) {
    // In a strip that scrolls sideways, lines are columns, so this is the gap between neighbouring
    // swatches. With one row of 35-point cells and the inset of 10, cell 3 starts at 10 + 3 * (35
    // + 22) = 181.
    return 22.0;
}

std::optional<double> TNColorCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int) {
    return 0.0;
}

} // namespace tintora
