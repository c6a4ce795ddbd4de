/*
 * Shows a data source's items as recycled cells, and its supplementary views, where a layout
 * object places them. Setters and reloads mostly mark the cached counts and the layout stale;
 * updateVisibleViews then brings both up to date, asks the layout for the attributes inside the
 * current bounds, pools the views that left and requests the ones that appeared. Scrolling, layout
 * passes and item dragging all end in that same pass. Counts must be fresh before the layout is
 * prepared, and the layout before geometry is read. Selection and highlight are stored by index
 * path, so they outlive the cells that show them.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/InteractionProbe.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

namespace log = foundation::log;

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), m_layout(std::move(layout)) {}

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame,
                                                       std::shared_ptr<CollectionViewLayout> layout) {
    return make<CollectionView>(frame, std::move(layout));
}

void CollectionView::didCreate() {
    ScrollView::didCreate();
    if (m_layout) {
        // The layout points back at this view without owning it, and starts stale so that the
        // first pass prepares it for this view.
        m_layout->m_collectionView = this;
        m_layout->m_valid = false;
    }
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool) {
    // The old layout's back pointer is cleared only if it still names this view; a layout that has
    // since been given to another view keeps its link.
    if (m_layout && m_layout->m_collectionView == this) m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    if (m_layout) {
        m_layout->m_collectionView = this;
        m_layout->m_valid = false;
    }
    setNeedsLayout();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds) {
    m_dataSource = ds;
    // Counts cached from the former source are dropped and read again when next needed. Cells
    // already on screen stay there; reloadData is the call that pools them.
    m_countsValid = false;
    if (m_layout) m_layout->invalidateLayout();
    setNeedsLayout();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
    m_delegate = d;
    // The delegate is held weakly here for the item calls and also passed to the scroll view.
    ScrollView::setDelegate(d);
    if (m_layout) m_layout->invalidateLayout();
}

// ---- cells

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    m_cellFactories[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               SupplementaryFactory factory) {
    // The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise share
    // a key. The pools use the same form, so the key must be built alike wherever a view is stored
    // or fetched.
    m_supplementaryFactories[kind + "\n" + identifier] = std::move(factory);
}

// Takes the most recently pooled cell, or else builds one. The cell is neither recorded as visible
// nor added to the view here; updateVisibleViews does both once the data source has returned it.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath&) {
    auto& pool = m_cellPool[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<CollectionViewCell> cell;
    auto it = m_cellFactories.find(identifier);
    // An empty factory is skipped because calling an empty std::function throws. A factory that
    // returns null ends in the same fallback as an unknown identifier.
    if (it != m_cellFactories.end() && it->second) cell = it->second();
    if (!cell) {
        log::error("could not dequeue a view of kind: UICollectionElementKindCell with identifier " +
                   identifier + " - must register a cell for the identifier");
        cell = make<CollectionViewCell>(Rect());
    }
    // recycleCell files the cell under this identifier, so it must match the one asked for. The
    // plain fallback cell is stamped too, and can later be dequeued from the pool without another
    // error.
    cell->m_reuseIdentifier = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                 const IndexPath&) {
    std::string key = kind + "\n" + identifier;
    auto& pool = m_supplementaryPool[key];
    if (!pool.empty()) {
        auto v = pool.back();
        pool.pop_back();
        v->prepareForReuse();
        return v;
    }
    std::shared_ptr<CollectionReusableView> v;
    auto it = m_supplementaryFactories.find(key);
    if (it != m_supplementaryFactories.end() && it->second) v = it->second();
    if (!v) {
        log::error("could not dequeue a view of kind: " + kind + " with identifier " + identifier +
                   " - must register a view for the identifier");
        v = make<CollectionReusableView>(Rect());
    }
    // Only the identifier is stamped on the view. The kind, the other half of the pool key, comes
    // from the m_visibleSupplementary key when the view is pooled.
    v->m_reuseIdentifier = identifier;
    return v;
}

// ---- data

void CollectionView::ensureCounts() {
    if (m_countsValid) return;
    m_counts.clear();
    // Set before the data source is asked, so that a call back into numberOfSections or
    // numberOfItemsInSection returns at once instead of recursing. Such a call sees only the
    // sections counted so far: 2 while section 2 is being asked for. Without a data source, zero
    // sections are cached as a valid answer.
    m_countsValid = true;
    auto ds = m_dataSource.lock();
    if (!ds) return;
    // Negative answers count as zero, here and for the items of each section.
    int sections = std::max(0, ds->numberOfSectionsInCollectionView(this));
    for (int s = 0; s < sections; ++s)
        m_counts.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(this, s)));
}

int CollectionView::numberOfSections() {
    ensureCounts();
    return static_cast<int>(m_counts.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureCounts();
    // An unknown section has 0 items, so a caller's check of item against this count also rejects
    // a section that is too large.
    if (section < 0 || section >= static_cast<int>(m_counts.size())) return 0;
    return m_counts[section];
}

// The caller must already have taken the cell out of m_visibleCells, or the same cell would be
// both visible and ready for reuse. The delegate is told last, when the cell is off the view and
// in its pool.
void CollectionView::recycleCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    m_cellPool[cell->reuseIdentifier()].push_back(cell);
    if (auto d = m_delegate.lock()) d->collectionViewDidEndDisplayingCell(this, cell.get(), ip);
}

void CollectionView::recycleAllVisible() {
    // The map is emptied before the loop because recycleCell calls the delegate, which may query
    // this view. It then finds no visible cells, and the loop walks a local map that the call
    // cannot change.
    auto cells = std::move(m_visibleCells);
    m_visibleCells.clear();
    for (auto& [ip, cell] : cells)
        recycleCell(ip, cell);
    auto sups = std::move(m_visibleSupplementary);
    m_visibleSupplementary.clear();
    for (auto& [key, v] : sups) {
        v->removeFromSuperview();
        m_supplementaryPool[key.first + "\n" + v->reuseIdentifier()].push_back(v);
    }
}

void CollectionView::reloadData() {
    // Nothing is read from the data source here; the next count query or layout pass does that.
    // Selection, highlight and any drag are dropped without delegate calls, since their index
    // paths may now name other items.
    m_countsValid = false;
    m_selected.clear();
    m_highlighted.reset();
    m_moveFrom.reset();
    m_moveTo.reset();
    recycleAllVisible();
    if (m_layout) m_layout->invalidateLayout();
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
    if (!m_layout) return;
    ensureCounts();
    if (m_layout->m_valid) return;
    // A layout that was also given to another view may point there by now, so it is claimed again
    // before it is prepared.
    m_layout->m_collectionView = this;
    // Marked valid before prepareLayout runs, so that a layout asking this view for item
    // attributes does not start a second preparation from inside the first.
    m_layout->m_valid = true;
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
}

void CollectionView::setBounds(const Rect& b) {
    // The layout is asked before the base class stores the new bounds, so it can still compare
    // them with the old ones. A stale layout is not asked, as it will be prepared again anyway.
    if (m_layout && m_layout->m_valid && m_layout->shouldInvalidateLayoutForBoundsChange(b))
        m_layout->invalidateLayout();
    ScrollView::setBounds(b);
}

void CollectionView::setFrame(const Rect& f) {
    // Only a change of size makes the layout stale; moving the view with its size unchanged keeps
    // the prepared layout. The comparison has to come before the base class takes the new frame.
    if (m_layout && m_layout->m_valid && f.size != bounds().size) m_layout->invalidateLayout();
    ScrollView::setFrame(f);
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleViews();
}

// Tells which item to draw in a layout slot while a drag is on. With no drag, or in another
// section, a slot shows its own item.
std::optional<IndexPath> CollectionView::displayedItemForSlot(const IndexPath& slot) const {
    if (!m_moveFrom || !m_moveTo || slot.section != m_moveFrom->section) return slot;
    int from = m_moveFrom->item, to = m_moveTo->item, d = slot.item;
    if (d == to) return std::nullopt; // the moving item's slot stays open under the finger
    // Dragging item 1 to slot 3 makes slots 0 to 4 show items 0, 2, 3, none and 4: the items
    // between close up towards the start.
    if (from < to && d >= from && d < to) return IndexPath{slot.section, d + 1};
    // The other direction: dragging item 3 to slot 1 makes slots 0 to 4 show items 0, none, 1, 2
    // and 4.
    if (from > to && d > to && d <= from) return IndexPath{slot.section, d - 1};
    return slot;
}

void CollectionView::updateVisibleViews() {
    // Setting the content size, the data source and the delegate can all lead back here, for
    // example through didScroll. A nested pass is dropped, because it would change the maps this
    // one is walking.
    if (m_updatingVisible || !m_layout) return;
    m_updatingVisible = true;
    prepareLayoutIfNeeded();
    auto ds = m_dataSource.lock();
    auto del = m_delegate.lock();
    auto attrs = m_layout->layoutAttributesForElementsInRect(bounds());

    std::map<IndexPath, CollectionViewLayoutAttributes> cellAttrs;
    std::vector<CollectionViewLayoutAttributes> supAttrs;
    for (auto& a : attrs) {
        if (!a.isCell()) {
            supAttrs.push_back(a);
            continue;
        }
        auto shown = displayedItemForSlot(a.indexPath);
        if (!shown) continue;
        CollectionViewLayoutAttributes b = a;
        // The frame stays that of the slot while the index path becomes that of the item shown.
        // Each cell thus keeps its item and only slides: in a drag from 1 to 3, item 2's cell
        // takes slot 1's frame.
        b.indexPath = *shown;
        cellAttrs[*shown] = b;
    }
    // The dragged item was left out above, so it gets attributes from the drag position. Being in
    // cellAttrs also keeps its cell from being pooled when its slot is out of sight.
    if (m_moveFrom)
        cellAttrs[*m_moveFrom] =
            m_layout->layoutAttributesForInteractivelyMovingItem(*m_moveFrom, m_movePosition);

    // Cells that left the visible area go back to the pool.
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> gone;
    // Collected first, since erasing inside this loop would invalidate its iterator, and
    // recycleCell calls out to the delegate.
    for (auto& [ip, cell] : m_visibleCells)
        if (!cellAttrs.count(ip)) gone.emplace_back(ip, cell);
    for (auto& [ip, cell] : gone) {
        m_visibleCells.erase(ip);
        recycleCell(ip, cell);
    }
    for (auto& [ip, a] : cellAttrs) {
        auto it = m_visibleCells.find(ip);
        std::shared_ptr<CollectionViewCell> cell;
        bool fresh = false;
        if (it != m_visibleCells.end()) {
            cell = it->second;
        } else {
            if (!ds) break;
            cell = ds->collectionViewCellForItemAtIndexPath(this, ip);
            if (!cell) {
                log::error("the data source returned no cell for item " + ip.description());
                // The item is not recorded as visible, so the next pass asks for its cell again.
                continue;
            }
            fresh = true;
            m_visibleCells[ip] = cell;
        }
        cell->setFrame(a.frame);
        cell->setHidden(a.hidden);
        cell->setAlpha(a.alpha);
        // Written on every pass because a pooled cell may still look selected from its former
        // item; the index paths held by this view decide.
        cell->setSelected(m_selected.count(ip) > 0);
        cell->setHighlighted(m_highlighted && *m_highlighted == ip);
        if (cell->superview() != this) addSubview(cell);
        // Told once per appearance, after the cell has its frame, state and parent but before its
        // content is laid out, so that changes the delegate makes are included in layoutIfNeeded.
        if (fresh && del) del->collectionViewWillDisplayCell(this, cell.get(), ip);
        cell->layoutIfNeeded();
    }

    std::map<std::pair<std::string, IndexPath>, std::shared_ptr<CollectionReusableView>> sups;
    for (auto& a : supAttrs) {
        auto key = std::make_pair(a.representedElementKind, a.indexPath);
        std::shared_ptr<CollectionReusableView> v;
        auto it = m_visibleSupplementary.find(key);
        bool fresh = false;
        if (it != m_visibleSupplementary.end()) {
            v = it->second;
            // Views still wanted move from the old map to the new one. Whatever the old map holds
            // after the loop has left the visible area and is pooled below.
            m_visibleSupplementary.erase(it);
        } else if (ds) {
            v = ds->collectionViewViewForSupplementaryElementOfKind(this, a.representedElementKind,
                                                                    a.indexPath);
            fresh = true;
        }
        if (!v) continue;
        v->setFrame(a.frame);
        v->setHidden(a.hidden);
        // Cells added earlier in this pass would cover views that were already in place, so those
        // are raised again.
        if (v->superview() != this)
            addSubview(v);
        else
            bringSubviewToFront(v);
        if (fresh && del)
            del->collectionViewWillDisplaySupplementaryView(this, v.get(), a.representedElementKind,
                                                            a.indexPath);
        sups[key] = v;
    }
    for (auto& [key, v] : m_visibleSupplementary) {
        v->removeFromSuperview();
        m_supplementaryPool[key.first + "\n" + v->reuseIdentifier()].push_back(v);
    }
    m_visibleSupplementary = std::move(sups);
    // Raised last, so that the dragged cell stays above the other cells and the supplementary
    // views.
    if (m_moveFrom) {
        auto it = m_visibleCells.find(*m_moveFrom);
        if (it != m_visibleCells.end()) bringSubviewToFront(it->second);
    }
    m_updatingVisible = false;
}

// ---- selection

void CollectionView::selectItemAtIndexPath(const IndexPath& ip, bool animated,
                                           CollectionViewScrollPosition position) {
    if (!allowsSelection) return;
    if (ip.section < 0 || ip.item < 0 || ip.item >= numberOfItemsInSection(ip.section)) return;
    if (!allowsMultipleSelection) {
        // Loops over a copy because deselectItemAtIndexPath erases from m_selected.
        for (auto& old : std::set<IndexPath>(m_selected))
            if (old != ip) deselectItemAtIndexPath(old, false);
    }
    m_selected.insert(ip);
    // An item out of sight has no cell to update; updateVisibleViews applies the selection when
    // its cell appears.
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(true);
    if (position != CollectionViewScrollPosition::None) scrollToItemAtIndexPath(ip, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool) {
    m_selected.erase(ip);
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(false);
}

void CollectionView::tapItemAtIndexPath(const IndexPath& ip) {
    if (!allowsSelection) return;
    // Holds the view alive until return, as a delegate call may release the last other reference
    // to it.
    auto keep = weak_from_this().lock();
    auto del = m_delegate.lock();
    // With multiple selection a second tap deselects the item. With single selection, a tap on the
    // selected item goes on below and reports the selection again.
    if (allowsMultipleSelection && m_selected.count(ip)) {
        if (del && !del->collectionViewShouldDeselectItemAtIndexPath(this, ip)) return;
        deselectItemAtIndexPath(ip, true);
        if (del) del->collectionViewDidDeselectItemAtIndexPath(this, ip);
        return;
    }
    if (del && !del->collectionViewShouldSelectItemAtIndexPath(this, ip)) return;
    if (!allowsMultipleSelection) {
        // The old items go, each with its did-deselect call, before the new one is inserted, so
        // during those calls the delegate does not yet see the new item as selected.
        for (auto& old : std::set<IndexPath>(m_selected)) {
            if (old == ip) continue;
            deselectItemAtIndexPath(old, true);
            if (del) del->collectionViewDidDeselectItemAtIndexPath(this, old);
        }
    }
    m_selected.insert(ip);
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(true);
    if (del) del->collectionViewDidSelectItemAtIndexPath(this, ip);
}

void CollectionView::unhighlight() {
    if (!m_highlighted) return;
    IndexPath ip = *m_highlighted;
    // Cleared before the delegate is called, so a nested call finds nothing to undo.
    m_highlighted.reset();
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setHighlighted(false);
    if (auto del = m_delegate.lock()) del->collectionViewDidUnhighlightItemAtIndexPath(this, ip);
}

void CollectionView::touchesBegan(const std::set<Touch*>& touches, const Event*) {
    // One touch is followed at a time; others are ignored until it ends or is cancelled.
    if (m_touch || touches.empty() || !allowsSelection || isMovingItem()) return;
    // Kept even when the touch hits no item or the delegate refuses the highlight. m_highlighted
    // then stays empty, and touchesEnded selects nothing.
    m_touch = *touches.begin();
    auto ip = indexPathForItemAtPoint(m_touch->locationInView(this));
    if (!ip) return;
    auto del = m_delegate.lock();
    if (del && !del->collectionViewShouldHighlightItemAtIndexPath(this, *ip)) return;
    m_highlighted = ip;
    if (auto cell = cellForItemAtIndexPath(*ip)) cell->setHighlighted(true);
    if (del) del->collectionViewDidHighlightItemAtIndexPath(this, *ip);
}

void CollectionView::touchesMoved(const std::set<Touch*>& touches, const Event*) {
    if (!m_touch || !touches.count(m_touch) || !m_highlighted) return;
    auto ip = indexPathForItemAtPoint(m_touch->locationInView(this));
    // Once the touch leaves its item the highlight is gone for good: coming back does not restore
    // it, and lifting the finger selects nothing.
    if (!ip || *ip != *m_highlighted) unhighlight();
}

void CollectionView::touchesEnded(const std::set<Touch*>& touches, const Event*) {
    if (!m_touch || !touches.count(m_touch)) return;
    m_touch = nullptr;
    if (!m_highlighted) return;
    // Copied because unhighlight clears m_highlighted. The delegate hears of the unhighlight
    // before any selection call.
    IndexPath ip = *m_highlighted;
    unhighlight();
    // While the probe is active, the cell is only noted, and only if there is a delegate; the
    // selection does not change.
    if (InteractionProbe::active()) {
        if (m_delegate.lock()) InteractionProbe::noteSelection(cellForItemAtIndexPath(ip).get());
        return;
    }
    tapItemAtIndexPath(ip);
}

void CollectionView::touchesCancelled(const std::set<Touch*>& touches, const Event*) {
    if (!m_touch || !touches.count(m_touch)) return;
    m_touch = nullptr;
    unhighlight();
}

// ---- geometry

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, c] : m_visibleCells)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (auto& [ip, c] : m_visibleCells)
        out.push_back(ip);
    return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
    auto it = m_visibleCells.find(ip);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    // A linear search of the cells on screen, so a pooled or foreign cell gives nullopt.
    for (auto& [ip, c] : m_visibleCells)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
    // Unlike layoutAttributesForItemAtIndexPath, this does not prepare a stale layout; it finds no
    // item until the next pass has run.
    if (!m_layout || !m_layout->m_valid) return std::nullopt;
    // The layout takes a rectangle, so a 1 by 1 square around the point is used: (10, 20) gives
    // 9.5 to 10.5 by 19.5 to 20.5. That can touch neighbouring frames, hence the exact test on the
    // point. The first match wins.
    for (auto& a : m_layout->layoutAttributesForElementsInRect(Rect(p.x - 0.5, p.y - 0.5, 1, 1)))
        if (a.isCell() && !a.hidden && a.frame.contains(p)) return a.indexPath;
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView>
CollectionView::supplementaryViewForElementKind(const std::string& kind, const IndexPath& ip) const {
    auto it = m_visibleSupplementary.find({kind, ip});
    return it == m_visibleSupplementary.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip) const {
    if (!m_layout) return std::nullopt;
    // This query can prepare the layout, and so call the data source and set the content size,
    // although it is const. It lets callers get frames before the first layout pass.
    const_cast<CollectionView*>(this)->prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(ip);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position,
                                             bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(ip);
    if (!a) {
        log::error("scrollToItemAtIndexPath: no item at " + ip.description());
        return;
    }
    Rect f = a->frame;
    Rect b = bounds();
    EdgeInsets in = contentInset();
    Point off = contentOffset();
    // Each placement changes one axis and keeps the current offset on the other. Edge placements
    // respect the inset: an item at y 200 with a top inset of 20 gives offset 180, leaving the
    // item 20 below the view's top edge. Centring ignores insets.
    switch (position) {
    case CollectionViewScrollPosition::Top:
        off.y = f.minY() - in.top;
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        off.y = f.midY() - b.height() / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        // An item ending at 900 in a view 480 high with a bottom inset of 10 gives 430, so the
        // view ends at 910, 10 past the item.
        off.y = f.maxY() - b.height() + in.bottom;
        break;
    case CollectionViewScrollPosition::Left:
        off.x = f.minX() - in.left;
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        off.x = f.midX() - b.width() / 2;
        break;
    case CollectionViewScrollPosition::Right:
        off.x = f.maxX() - b.width() + in.right;
        break;
    case CollectionViewScrollPosition::None:
        scrollRectToVisible(f, animated);
        return;
    }
    // Near the ends of the content the item may not reach the requested place, because the offset
    // is clamped.
    setContentOffset(clampedOffset(off), animated);
}

// ---- reordering

bool CollectionView::beginInteractiveMovementForItemAtIndexPath(const IndexPath& ip) {
    auto ds = m_dataSource.lock();
    // A set m_moveFrom means a drag is already running, and only one can run at a time. Every
    // refusal returns before the move state is touched.
    if (!ds || m_moveFrom || ip.item < 0 || ip.item >= numberOfItemsInSection(ip.section)) return false;
    if (!ds->collectionViewCanMoveItemAtIndexPath(this, ip)) return false;
    auto a = layoutAttributesForItemAtIndexPath(ip);
    if (!a) return false;
    m_moveFrom = ip;
    // Source and target start equal, so the gap opens in the item's own slot and no other item
    // shifts.
    m_moveTo = ip;
    m_movePosition = a->frame.center();
    updateVisibleViews();
    return true;
}

void CollectionView::updateInteractiveMovementTargetPosition(Point position) {
    if (!m_moveFrom) return;
    m_movePosition = position;
    // The search starts from the current gap, not from where the drag began.
    IndexPath target = m_layout->targetIndexPathForInteractivelyMovingItem(*m_moveTo, position);
    // A target in another section or outside the item range is ignored: the gap stays where it was
    // while the cell still follows the position.
    if (target.section == m_moveFrom->section && target.item >= 0 &&
        target.item < numberOfItemsInSection(target.section))
        m_moveTo = target;
    updateVisibleViews();
}

void CollectionView::endInteractiveMovement() {
    if (!m_moveFrom) return;
    IndexPath from = *m_moveFrom, to = *m_moveTo;
    // Ended before the data source is called, so isMovingItem is already false there and the final
    // pass maps each slot to its own item.
    m_moveFrom.reset();
    m_moveTo.reset();
    if (from == to) {
        updateVisibleViews();
        return;
    }
    // The data source must reorder its items during this call, because cells and selection are
    // renumbered right after it. The cached counts stay valid, as a move within one section
    // changes none.
    if (auto ds = m_dataSource.lock()) ds->collectionViewMoveItemAtIndexPath(this, from, to);
    // The data source has moved the item: move the cells and the selection the same way.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells;
    std::set<IndexPath> selected;
    // Gives an item's index path after the move. From 1 to 3, item 1 becomes 3, 2 becomes 1 and 3
    // becomes 2, while 0 and 4 stay. No two items get the same path, so no cell is lost in the new
    // map.
    auto remap = [&](IndexPath ip) {
        if (ip.section != from.section) return ip;
        if (ip == from) return to;
        if (from.item < to.item && ip.item > from.item && ip.item <= to.item)
            return IndexPath{ip.section, ip.item - 1};
        if (from.item > to.item && ip.item >= to.item && ip.item < from.item)
            return IndexPath{ip.section, ip.item + 1};
        return ip;
    };
    for (auto& [ip, c] : m_visibleCells)
        cells[remap(ip)] = c;
    for (auto& ip : m_selected)
        selected.insert(remap(ip));
    m_visibleCells = std::move(cells);
    m_selected = std::move(selected);
    // The same cells now stand under new index paths, so the layout is prepared again for the new
    // order before they are placed.
    if (m_layout) m_layout->invalidateLayout();
    updateVisibleViews();
}

void CollectionView::cancelInteractiveMovement() {
    if (!m_moveFrom) return;
    // The data source was not changed during the drag, so clearing the move state is enough for
    // the next pass to put the cells back in their own slots.
    m_moveFrom.reset();
    m_moveTo.reset();
    updateVisibleViews();
}

} // namespace platform::ui
