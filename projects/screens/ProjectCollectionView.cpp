/*
 * Acts as its own data source and layout delegate, turning the model array into cells and passing
 * taps on to the host's delegate. The array is the truth about projects, while the collection view
 * is told of at least three items, so an item index must be checked against the array before a
 * model is read. Changes to the array therefore have to be followed by a matching reload or
 * deletion. Thumbnails come from the model, the shared cache or a later decode, in that order, and
 * a path stored in the cell ties a late answer to the right project.
 */
#include "projects/screens/ProjectCollectionView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Screen.h"
#include "projects/screens/ProjectThumbnailCache.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::ImagePtr;

ProjectCollectionView::ProjectCollectionView(const Rect& frame)
    : CollectionView(frame, CollectionViewFlowLayout::create()) {}

void ProjectCollectionView::didCreate() {
    CollectionView::didCreate();
    initialize();
}

void ProjectCollectionView::initialize() {
    // shared_from_this needs an owning shared_ptr, which does not exist during construction, so
    // this set-up runs from didCreate and not from the constructor.
    auto self =
        std::static_pointer_cast<ProjectCollectionView>(std::static_pointer_cast<View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    auto layout = CollectionViewFlowLayout::create();
    layout->scrollDirection = ScrollDirection::Horizontal;
    setCollectionViewLayout(layout);
    showsHorizontalScrollIndicator = false;
    registerCellClass<ProjectCollectionViewCell>(ProjectCollectionViewCell::kReuseIdentifier);
    exclusiveTouch = true;
    accessibilityIdentifier = "projectCV";
}

ImagePtr ProjectCollectionView::getProjectImageForType(unsigned long type) {
    static const char* const names[] = {"ALL_project_tintora", "ALL_project_collage",
                                        "ALL_project_photoedit"};
    if (type > 2) return nullptr; // the empty name finds no image
    return ImageEffects::vrn_imageWithName(names[type], platform::foundation::Bundle::main());
}

ImagePtr ProjectCollectionView::placeholderImage() {
    // Looked up once and then shared by all cells without a thumbnail.
    static const ImagePtr image =
        ImageEffects::vrn_imageWithName(kPlaceholderImageName, platform::foundation::Bundle::main());
    return image;
}

double ProjectCollectionView::spacing() const {
    // A strip 327 points wide has 327 - 48 = 279 inside its insets, which gives gaps of about 11.9
    // points.
    return (bounds().width() - 2 * kSideInset) * kSpacingFactor;
}

bool ProjectCollectionView::validIndex(std::int64_t index) const {
    // Placeholders fail this test: with one project the strip shows items 0, 1 and 2, but only 0
    // is valid.
    return index >= 0 && index < std::int64_t(arrDataSource.size());
}

View* ProjectCollectionView::containerView(ViewPtr& keepAlive) const {
    // The caller's keepAlive owns the host's view while the raw pointer is in use, so it must live
    // as long as the result. Without a delegate or a view from it, the strip's superview serves as
    // the container.
    if (auto d = projectColViewDelegate()) keepAlive = d->cellAnimationContainerView();
    return keepAlive ? keepAlive.get() : superview();
}

std::shared_ptr<ProjectCollectionViewCell> ProjectCollectionView::visibleCell(std::int64_t index) const {
    if (index < 0) return nullptr;
    return std::dynamic_pointer_cast<ProjectCollectionViewCell>(
        cellForItemAtIndexPath(IndexPath(0, int(index))));
}

Rect ProjectCollectionView::thumbnailRect(ProjectCollectionViewCell& cell) const {
    ViewPtr keep;
    View* container = containerView(keep);
    auto& thumb = *cell.imgViewThumbneil;
    // A frame is expressed in its superview's coordinates, so the conversion has to start from the
    // thumbnail's parent, not from the thumbnail.
    View* from = thumb.superview() ? thumb.superview() : &cell;
    return from->convertRectTo(thumb.frame(), container);
}

// ---- host operations

void ProjectCollectionView::hideCell(bool hide, std::int64_t index) {
    auto cell = visibleCell(index);
    if (!cell) return;
    cell->imgViewThumbneil->setHidden(hide);
    cell->setHidden(hide);
    auto effect = cell->effectView;
    if (!effect) return;
    // Hiding takes effect at once so that the cell does not show beside the flying image; showing
    // fades the overlay in.
    if (hide) {
        View::animateWithDuration(0, [effect] { effect->setAlpha(0); });
    } else {
        View::animateWithDuration(kShowFadeDuration, [effect] { effect->setAlpha(1); });
    }
}

void ProjectCollectionView::insertItem(const ProjectCVCellModelPtr& model, std::int64_t index) {
    setContentOffset(Point{0, contentOffset().y}, false);
    // With two projects, an index of 9 becomes 2 (append) and -1 becomes 0.
    index = std::clamp<std::int64_t>(index, 0, std::int64_t(arrDataSource.size()));
    arrDataSource.insert(arrDataSource.begin() + index, model);
    // Going from one project to two replaces a placeholder and leaves the item count at three, so
    // a reload is used where an item insertion would not match the count.
    reloadData();
    // Count at once: the host shows its panel when the first project arrives, even while the
    // strip is not on screen.
    layoutIfNeeded();
}

void ProjectCollectionView::deleteItemAtIndex(std::int64_t index) {
    if (!validIndex(index)) {
        platform::foundation::log::warning("ProjectCollectionView: no item to delete at that index");
        return;
    }
    // Taken before the erase, because the old size decides: from four projects to three the item
    // count drops by one, but from three to two it stays at three and the cells must be filled
    // again.
    const bool hadMoreThanMinimum = arrDataSource.size() > std::size_t(kMinimumCellCount);
    arrDataSource.erase(arrDataSource.begin() + index);
    // At three or fewer projects the cell count stays three (placeholders fill it).
    if (hadMoreThanMinimum) {
        deleteItems({IndexPath(0, int(index))});
    } else {
        reloadData();
    }
}

void ProjectCollectionView::reloadAtIndex(std::int64_t index, const ImagePtr& image) {
    if (!validIndex(index)) return;
    auto model = arrDataSource[std::size_t(index)];
    // The new image goes to the loader, the shared cache and the model, since a cell may later be
    // filled from either of the last two.
    auto loader = model->thumbLoader();
    auto sized = cellSizedImage(image);
    loader->updateContent(sized);
    // The project was saved anew: its kept thumbnail is out of date, on screen or not (a cell
    // scrolled off would otherwise come back with the old one).
    ProjectThumbnailCache::shared().replace(model->cellImagePath, sized);
    model->cellThumbImage = sized;
    auto cell = visibleCell(index);
    if (!cell) {
        // With no cell at hand, the item is reloaded and picks up the model's new image when its
        // cell is next configured.
        reloadItems({IndexPath(0, int(index))});
        return;
    }
    cell->setHidden(false);
    cell->imgViewThumbneil->setHidden(false);
    const double width = cell->borderWidth();
    cell->imgViewThumbneil->setBorderWidth(width);
    cell->imgViewThumbneil->setBorderColor(width >= 1 ? Color::white() : Color::clear());
    // Held weakly so that a pending fetch does not keep the cell alive.
    std::weak_ptr<ProjectCollectionViewCell> weakCell = cell;
    loader->fetch([model, weakCell](const ImagePtr& loaded) {
        model->cellThumbImage = loaded;
        if (auto c = weakCell.lock()) c->imgViewThumbneil->setImage(loaded);
    });
}

int ProjectCollectionView::cellSidePixels() const {
    const auto& screen = platform::ui::Screen::main();
    // Before the strip has its frame a cell is a third of the screen's width.
    double side = getCellWidth();
    if (side <= 0) side = screen.bounds().width() / kMinimumCellCount;
    // Rounded up so a thumbnail is not a pixel short. A 120-point cell at scale 3 needs 360
    // pixels; before layout, a 390-point screen gives 130 points, or 390 pixels.
    return static_cast<int>(std::ceil(side * screen.scale()));
}

ImagePtr ProjectCollectionView::cellSizedImage(const ImagePtr& image) const {
    return ProjectThumbnailCache::coveringSquare(image, cellSidePixels());
}

Rect ProjectCollectionView::frameForItemAtIndex(std::int64_t index) {
    // Pending changes are laid out first, otherwise a cell just inserted could not be found.
    layoutIfNeeded();
    // A strip whose panel is not shown has no cell on screen.
    auto cell = window() ? visibleCell(index) : nullptr;
    if (!cell) {
        platform::foundation::log::info("TT: Cell Not found");
        return Rect();
    }
    return thumbnailRect(*cell);
}

// ---- data source

int ProjectCollectionView::collectionViewNumberOfItemsInSection(CollectionView*, int) {
    // Counting has a side effect: the host learns whether the gallery is empty, from the real
    // number of projects and not from the padded one returned below.
    if (auto d = projectColViewDelegate()) d->hideProjectCVForEmptyCell(arrDataSource.empty());
    return std::max<int>(int(arrDataSource.size()), kMinimumCellCount);
}

std::shared_ptr<CollectionViewCell>
ProjectCollectionView::collectionViewCellForItemAtIndexPath(CollectionView* cv, const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<ProjectCollectionViewCell>(
        cv->dequeueReusableCell(ProjectCollectionViewCell::kReuseIdentifier, ip));
    if (!cell) return cv->dequeueReusableCell(ProjectCollectionViewCell::kReuseIdentifier, ip);
    // A reused cell may have been hidden by hideCell for another project, so it is shown again
    // here, and its thumbnail further down.
    cell->setHidden(false);
    // Scripts and tests find a project's cell by its position in the gallery.
    cell->accessibilityIdentifier = "projectCell" + std::to_string(ip.item);
    ImagePtr thumb = placeholderImage();
    ImagePtr kindIcon;
    cell->imgViewProjectType->setHidden(true);
    if (validIndex(ip.item)) {
        const auto& model = arrDataSource[std::size_t(ip.item)];
        kindIcon = getProjectImageForType(model->projectType);
        // Set before the request, because the answer is accepted only while this path still
        // matches.
        cell->strThumbId = model->cellImagePath;
        if (model->cellThumbImage) {
            thumb = model->cellThumbImage;
        } else if (auto kept = ProjectThumbnailCache::shared().cached(model->cellImagePath)) {
            thumb = kept;
        } else {
            requestThumbnail(cell, model->cellImagePath);
        }
        cell->imgViewProjectType->setHidden(false);
    } else {
        // With no path left, a late decode for the cell's former project is dropped and cannot
        // replace the placeholder.
        cell->strThumbId.clear();
    }
    cell->imgViewThumbneil->setHidden(false);
    cell->imgViewThumbneil->setBorderWidth(cell->borderWidth());
    cell->imgViewThumbneil->setBorderColor(Color::white());
    cell->imgViewThumbneil->setImage(thumb);
    cell->imgViewProjectType->setImage(kindIcon);
    return cell;
}

void ProjectCollectionView::requestThumbnail(const std::shared_ptr<ProjectCollectionViewCell>& cell,
                                             const std::string& path) {
    // Only cells on screen ask, so a long gallery decodes what the user sees; the cell shows
    // the placeholder until the decode answers, unless it shows another project by then.
    std::weak_ptr<ProjectCollectionViewCell> weakCell = cell;
    ProjectThumbnailCache::shared().request(path, cellSidePixels(), [weakCell, path](const ImagePtr& image) {
        auto c = weakCell.lock();
        // A null image leaves the placeholder in place.
        if (!c || !image || c->strThumbId != path) return;
        c->imgViewThumbneil->setImage(image);
    });
}

void ProjectCollectionView::collectionViewDidSelectItemAtIndexPath(CollectionView*, const IndexPath& ip) {
    if (!validIndex(ip.item)) return; // a placeholder
    auto cell = visibleCell(ip.item);
    auto d = projectColViewDelegate();
    if (!cell || !d) return;
    // The host may scroll the cell into view in this call, so the rectangle is measured after it.
    d->updateCellPositionToVisible(cell.get());
    d->selectedProjectNo(ip.item, thumbnailRect(*cell));
}

// ---- layout

std::optional<Size> ProjectCollectionView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView*,
                                                                                      CollectionViewLayout*,
                                                                                      const IndexPath&) {
    // The side is the strip's full height, which fits because the section has no top or bottom
    // inset.
    const double side = getCellWidth();
    return Size{side, side};
}

std::optional<EdgeInsets>
ProjectCollectionView::collectionViewLayoutInsetForSectionAtIndex(CollectionView*, CollectionViewLayout*,
                                                                  int) {
    return EdgeInsets{0, kSideInset, 0, kSideInset};
}

std::optional<double>
ProjectCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView*,
                                                                               CollectionViewLayout*, int) {
    // In a horizontal flow layout this is the gap between columns, and full-height cells make each
    // column one project.
    return spacing();
}

std::optional<double> ProjectCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView*, CollectionViewLayout*, int) {
    return spacing();
}

} // namespace tintora
