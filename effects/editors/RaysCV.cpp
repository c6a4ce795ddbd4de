/*
 * Runs the horizontal list of ray counts, acting as its own data source and delegate. didCreate
 * fills the data, and setup, called once a shared_ptr owns the list, connects it and picks the
 * first selection. selectedIndex is the only record of the choice: taps change it, updateSelection
 * repaints the cells on screen, and cells that appear later take their border from it in
 * collectionViewWillDisplayCell.
 */
#include "effects/editors/RaysCV.h"

#include "effects/editors/EffectEditorKit.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <cassert>

namespace tintora {

namespace ui = platform::ui;

void RaysCVCell::didCreate() {
    CollectionViewCell::didCreate();
    imageView = ui::ImageView::create();
    imageView->contentMode = ui::ContentMode::ScaleAspectFit;
    imageView->setClipsToBounds(true);
    contentView()->addSubview(imageView);
}

void RaysCVCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    imageView->setFrame(contentView()->bounds());
}

void RaysCVCell::configure(const RaysCVModel& model) {
    accessibilityIdentifier = "ray" + std::to_string(model.idx);
    // The same "ray" plus count names both the picture and the accessibility identifier, so a
    // count added to the data also needs an icon of that name.
    imageView->setImage(EffectEditorKit::icon("ray" + std::to_string(model.idx)));
    imageView->setCornerRadius(10);
}

void RaysCVCell::showSelection(bool selected) {
    imageView->setBorderWidth(selected ? 1.5 : 0);
    imageView->setBorderColor(platform::graphics::Color::white());
}

RaysCV::RaysCV(const ui::Rect& frame) : CollectionView(frame, ui::CollectionViewFlowLayout::create()) {}

void RaysCV::didCreate() {
    CollectionView::didCreate();
    registerCellClass<RaysCVCell>(cellID);
    auto layout = std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    // In the 90-point-high frame the editor gives the list, the top inset of 21 leaves 69 points,
    // enough for one row of 60-point cells.
    layout->sectionInset = ui::EdgeInsets{21, 16, 0, 16};
    showsHorizontalScrollIndicator = false;
    accessibilityIdentifier = "raysList";
    // Row i holds the count i + 1, and SplitColorVC::resetControls relies on this when it turns a
    // count back into a row.
    data.clear();
    for (int i = 1; i <= 5; ++i)
        data.push_back({i});
}

void RaysCV::setup() {
    // shared_from_this needs an owning shared_ptr, so this cannot move into the constructor.
    auto self = std::static_pointer_cast<RaysCV>(std::static_pointer_cast<ui::View>(shared_from_this()));
    setDelegate(self);
    setDataSource(self);
    // A selection made before setup is kept. The default is only marked, and the selection
    // delegate is not told.
    if (!selectedIndex) {
        selectedIndex = ui::IndexPath(0, 1);
        updateSelection(std::nullopt);
    }
}

// The old border goes before the new one is drawn, so choosing the same row twice leaves it
// marked. A row without a cell of the expected type is skipped.
void RaysCV::updateSelection(const std::optional<ui::IndexPath>& previous) {
    if (previous)
        if (auto cell = std::dynamic_pointer_cast<RaysCVCell>(cellForItemAtIndexPath(*previous)))
            cell->showSelection(false);
    if (selectedIndex)
        if (auto cell = std::dynamic_pointer_cast<RaysCVCell>(cellForItemAtIndexPath(*selectedIndex)))
            cell->showSelection(true);
}

int RaysCV::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return int(data.size());
}

std::shared_ptr<ui::CollectionViewCell>
RaysCV::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv, const ui::IndexPath& ip) {
    auto cell = cv->dequeueReusableCell(cellID, ip);
    auto rays = std::dynamic_pointer_cast<RaysCVCell>(cell);
    assert(rays && "rays cell type error");
    if (rays) rays->configure(data[std::size_t(ip.item)]);
    return cell;
}

std::optional<platform::graphics::Size>
RaysCV::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView*, ui::CollectionViewLayout*,
                                                   const ui::IndexPath&) {
    return platform::graphics::Size{60, 60};
}

void RaysCV::collectionViewWillDisplayCell(ui::CollectionView*, ui::CollectionViewCell* cell,
                                           const ui::IndexPath& ip) {
    auto* rays = dynamic_cast<RaysCVCell*>(cell);
    if (!rays) return;
    // A reused cell may still carry the border of another row, so it is set for this row before
    // the cell is shown.
    rays->showSelection(selectedIndex && *selectedIndex == ip);
    rays->setTransform(ui::AffineTransform::scale(kPopInScale, kPopInScale));
    // The animation holds the cell weakly, so it does not keep a discarded cell alive.
    std::weak_ptr<ui::View> weak = rays->weak_from_this();
    ui::View::animateWithDuration(kPopInDuration, 0, 1.0, 2.0, ui::AnimationOptionCurveEaseOut, [weak] {
        if (auto v = weak.lock()) v->setTransform(ui::AffineTransform::identity());
    });
}

void RaysCV::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    if (ip.item < 0 || std::size_t(ip.item) >= data.size()) return;
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    // The old row is saved before being overwritten, since updateSelection needs both. A tap on
    // item 3 then reports 4 rays, and tapping the chosen row again reports its count again.
    const auto previous = selectedIndex;
    selectedIndex = ip;
    updateSelection(previous);
    if (auto d = raysSelectionDelegate.lock()) d->didSelectRays(data[std::size_t(ip.item)].idx);
}

} // namespace tintora
