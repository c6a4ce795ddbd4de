/*
 * Shows a scrolling list of sections and rows while holding cells just for the rows in view.
 * computeGeometry asks the data source and delegate for counts and heights and caches the
 * positions; updateVisibleViews compares them with the bounds, recycles cells that left and
 * requests those that are missing. m_geometryValid guards the cache, so code that changes rows,
 * heights or width must clear it before the next layout. Selection and highlight are stored as
 * index paths rather than in cells, since cells are reused for other rows. Touches highlight a row
 * first and select it on the lift.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/InteractionProbe.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace platform::ui {

namespace log = foundation::log;

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style) {
    bool grouped = style != TableViewStyle::Plain;
    sectionHeaderHeight = grouped ? 38 : 28;
    sectionFooterHeight = grouped ? 18 : 28;
    setBackgroundColor(grouped ? Color::white(0.95) : Color::white());
    alwaysBounceVertical = true;
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& ds) {
    m_dataSource = ds;
    reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    m_delegate = d;
    // The scroll view needs the same delegate for its own callbacks.
    ScrollView::setDelegate(d);
    // Heights and section views can come from the delegate, so positions worked out with the old
    // one no longer hold.
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    m_factories[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto& pool = m_pool[identifier];
    if (pool.empty()) return nullptr;
    auto cell = pool.back();
    pool.pop_back();
    // Clears what the cell showed for its former row before the caller fills it again.
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath&) {
    // Tries the pool, then the registered factory, and last a plain default cell with a logged
    // error, so the caller has something to show.
    if (auto cell = dequeueReusableCell(identifier)) return cell;
    std::shared_ptr<TableViewCell> cell;
    auto it = m_factories.find(identifier);
    if (it != m_factories.end() && it->second) cell = it->second();
    if (!cell) {
        log::error("unable to dequeue a cell with identifier " + identifier +
                   " - must register a cell for the identifier");
        cell = TableViewCell::create(TableViewCellStyle::Default, identifier);
    }
    // recycle files cells under this identifier, so it must match the one asked for or the cell
    // would not be found again.
    cell->setReuseIdentifier(identifier);
    return cell;
}

int TableView::numberOfSections() {
    computeGeometry();
    return static_cast<int>(m_geometry.size());
}

int TableView::numberOfRowsInSection(int section) {
    computeGeometry();
    if (section < 0 || section >= static_cast<int>(m_geometry.size())) return 0;
    return static_cast<int>(m_geometry[section].rowY.size());
}

// Lays out the table from top to bottom in content coordinates, with y as the running edge. For a
// header of 28 at the top and two rows of 44, rowY holds 28 and 72 and the footer starts at 116.
void TableView::computeGeometry() {
    if (m_geometryValid) return;
    // Set before the callbacks below, so one that asks the table for its row count returns from
    // the nested call instead of recursing without end. During that time it sees just the sections
    // added so far.
    m_geometryValid = true;
    m_geometry.clear();
    auto ds = m_dataSource.lock();
    auto del = m_delegate.lock();
    double y = tableHeaderView ? tableHeaderView->bounds().height() : 0;
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    bool grouped = m_style != TableViewStyle::Plain;
    for (int s = 0; s < sections; ++s) {
        SectionGeometry g;
        std::optional<double> hh = del ? del->tableViewHeightForHeaderInSection(this, s) : std::nullopt;
        // The view is requested here to learn whether there is one; headerOrFooterView asks again
        // when it is needed on screen.
        bool hasHeader = (del && del->tableViewViewForHeaderInSection(this, s)) ||
                         !ds->tableViewTitleForHeaderInSection(this, s).empty();
        // A height from the delegate wins, even 0. Otherwise a header with content gets the
        // default, and an empty one leaves a gap of 18 in grouped style and nothing in plain
        // style.
        g.headerHeight = hh ? *hh : (hasHeader ? sectionHeaderHeight : (grouped ? 18 : 0));
        g.headerY = y;
        y += g.headerHeight;
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(this, s));
        for (int r = 0; r < rows; ++r) {
            std::optional<double> rh =
                del ? del->tableViewHeightForRowAtIndexPath(this, {s, r}) : std::nullopt;
            // Negative heights become 0 so that row tops do not decrease, which the binary search
            // in indexPathForRowAtPoint relies on.
            double h = std::max(0.0, rh ? *rh : rowHeight);
            g.rowY.push_back(y);
            g.rowHeight.push_back(h);
            y += h;
        }
        std::optional<double> fh = del ? del->tableViewHeightForFooterInSection(this, s) : std::nullopt;
        bool hasFooter = (del && del->tableViewViewForFooterInSection(this, s)) ||
                         !ds->tableViewTitleForFooterInSection(this, s).empty();
        g.footerHeight = fh ? *fh : (hasFooter ? sectionFooterHeight : 0);
        g.footerY = y;
        y += g.footerHeight;
        m_geometry.push_back(std::move(g));
    }
    if (tableFooterView) {
        // The footer can be placed no earlier, because its top is the end of the last section.
        tableFooterView->setFrame(Rect(0, y, bounds().width(), tableFooterView->bounds().height()));
        if (tableFooterView->superview() != this) addSubview(tableFooterView);
        y += tableFooterView->bounds().height();
    }
    if (tableHeaderView) {
        tableHeaderView->setFrame(Rect(0, 0, bounds().width(), tableHeaderView->bounds().height()));
        if (tableHeaderView->superview() != this) addSubview(tableHeaderView);
    }
    setContentSize({bounds().width(), y});
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    computeGeometry();
    // An unknown section or row gives the zero rectangle, which scrollToRowAtIndexPath takes as
    // nothing to scroll to.
    if (ip.section < 0 || ip.section >= static_cast<int>(m_geometry.size())) return Rect::zero();
    auto& g = m_geometry[ip.section];
    if (ip.row() < 0 || ip.row() >= static_cast<int>(g.rowY.size())) return Rect::zero();
    return Rect(0, g.rowY[ip.row()], bounds().width(), g.rowHeight[ip.row()]);
}

Rect TableView::rectForHeaderInSection(int section) {
    computeGeometry();
    if (section < 0 || section >= static_cast<int>(m_geometry.size())) return Rect::zero();
    return Rect(0, m_geometry[section].headerY, bounds().width(), m_geometry[section].headerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    computeGeometry();
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    for (std::size_t s = 0; s < m_geometry.size(); ++s) {
        auto& g = m_geometry[s];
        // Finds the first row that starts below the point, so the one before it is the candidate.
        // With tops 28, 72 and 116, a y of 80 finds 116 and steps back to 72.
        auto it = std::upper_bound(g.rowY.begin(), g.rowY.end(), p.y);
        // The point lies above this section's rows, or the section has none; stepping back would
        // leave the array.
        if (it == g.rowY.begin()) continue;
        std::size_t r = (it - g.rowY.begin()) - 1;
        // A point past the last row's bottom, such as one on a footer, fails this test and the
        // search moves to the next section.
        if (p.y < g.rowY[r] + g.rowHeight[r]) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [ip, c] : m_visible)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

// Gives nullptr for a row that is scrolled out of view, even though the row exists.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : m_visible)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [ip, c] : m_visible)
        out.push_back(ip);
    return out;
}

void TableView::recycle(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
    (void)ip;
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    // A cell without an identifier is not pooled, as no dequeue could ask for it; the table simply
    // lets go of it.
    if (!cell->reuseIdentifier().empty()) m_pool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::reloadData() {
    m_geometryValid = false;
    // The same index path may mean another row after a reload, so selection and highlight are
    // dropped.
    m_selected.clear();
    m_highlighted.reset();
    // Moved to a local so that m_visible no longer lists the cells while they are being recycled.
    // The clear is needed because a moved-from map has no guaranteed contents.
    auto cells = std::move(m_visible);
    m_visible.clear();
    for (auto& [ip, c] : cells)
        recycle(ip, c);
    for (auto& [k, v] : m_sectionViews)
        v->removeFromSuperview();
    m_sectionViews.clear();
    setNeedsLayout();
}

void TableView::setFrame(const Rect& f) {
    // Compared before the base changes the bounds. Height does not enter the geometry, so a change
    // of height alone keeps the cache.
    if (f.size.width != bounds().width()) m_geometryValid = false;
    ScrollView::setFrame(f);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleViews();
}

ViewPtr TableView::headerOrFooterView(int section, bool header) {
    // Header and footer of one section need separate entries, hence the flag in the key.
    auto key = std::make_pair(header, section);
    auto it = m_sectionViews.find(key);
    if (it != m_sectionViews.end()) return it->second;
    auto del = m_delegate.lock();
    auto ds = m_dataSource.lock();
    ViewPtr v = del ? (header ? del->tableViewViewForHeaderInSection(this, section)
                              : del->tableViewViewForFooterInSection(this, section))
                    : nullptr;
    // A view from the delegate takes precedence; the title is used when there is none.
    if (!v && ds) {
        std::string title = header ? ds->tableViewTitleForHeaderInSection(this, section)
                                   : ds->tableViewTitleForFooterInSection(this, section);
        if (!title.empty()) {
            auto holder = View::create();
            holder->setBackgroundColor(m_style == TableViewStyle::Plain ? Color::white(0.96)
                                                                        : Color::clear());
            auto label = Label::create(title, Rect(16, 0, 0, 0));
            label->setFont(Font::systemFont(m_style == TableViewStyle::Plain ? 15 : 13));
            label->setTextColor(Color::white(0.45));
            label->autoresizingMask = FlexibleWidth | FlexibleHeight;
            holder->addSubview(label);
            v = holder;
        }
    }
    // A missing view is not cached, so the delegate and data source are asked again next time.
    if (v) m_sectionViews[key] = v;
    return v;
}

void TableView::updateVisibleViews() {
    // The callbacks and layoutIfNeeded below can lead back here; a nested pass would change
    // m_visible in the middle of this one.
    if (m_updating) return;
    m_updating = true;
    computeGeometry();
    auto ds = m_dataSource.lock();
    auto del = m_delegate.lock();
    Rect vis = bounds();
    double w = bounds().width();
    std::map<IndexPath, Rect> wanted;
    for (std::size_t s = 0; s < m_geometry.size(); ++s) {
        auto& g = m_geometry[s];
        for (std::size_t r = 0; r < g.rowY.size(); ++r) {
            Rect f(0, g.rowY[r], w, g.rowHeight[r]);
            // Rows of zero height are left out, so no cell is made for them.
            if (f.intersects(vis) && f.height() > 0) wanted[{static_cast<int>(s), static_cast<int>(r)}] = f;
        }
        for (bool header : {true, false}) {
            double y = header ? g.headerY : g.footerY, h = header ? g.headerHeight : g.footerHeight;
            Rect f(0, y, w, h);
            if (h <= 0) continue;
            if (!f.intersects(vis)) {
                auto it = m_sectionViews.find({header, static_cast<int>(s)});
                // Taken off screen but kept in m_sectionViews, so scrolling back shows the same
                // view without asking the delegate.
                if (it != m_sectionViews.end()) it->second->removeFromSuperview();
                continue;
            }
            if (auto v = headerOrFooterView(static_cast<int>(s), header)) {
                v->setFrame(f);
                if (v->superview() != this) addSubview(v);
                // The title label was created with an empty frame and gets its size here, with
                // margins of 16: in a table 320 wide it becomes 288.
                if (!v->subviews().empty()) v->subviews()[0]->setFrame(Rect(16, 0, w - 32, h));
            }
        }
    }
    // Collected first, because erasing from m_visible inside the loop over it would invalidate the
    // iterator.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> gone;
    for (auto& [ip, c] : m_visible)
        if (!wanted.count(ip)) gone.emplace_back(ip, c);
    // Must come before new cells are requested, so the data source can dequeue the ones that have
    // just scrolled away.
    for (auto& [ip, c] : gone) {
        m_visible.erase(ip);
        recycle(ip, c);
    }
    for (auto& [ip, f] : wanted) {
        auto it = m_visible.find(ip);
        std::shared_ptr<TableViewCell> cell;
        bool fresh = false;
        if (it != m_visible.end()) {
            cell = it->second;
        } else {
            if (!ds) break;
            cell = ds->tableViewCellForRowAtIndexPath(this, ip);
            if (!cell) {
                log::error("the data source returned no cell for row " + ip.description());
                // The row is not entered in m_visible, so the next pass asks for it again.
                continue;
            }
            m_visible[ip] = cell;
            fresh = true;
        }
        // Cells that stay are updated too, since their row may have moved or changed height.
        cell->setFrame(f);
        cell->setSelected(m_selected.count(ip) > 0);
        cell->setHighlighted(m_highlighted && *m_highlighted == ip);
        // Inserted at the back, so cells lie beneath the section headers and footers.
        if (cell->superview() != this) insertSubview(cell, 0);
        // Sent once when a row gets its cell, after frame and selection are set, so the delegate
        // has the last word on its look.
        if (fresh && del) del->tableViewWillDisplayCell(this, cell.get(), ip);
        cell->layoutIfNeeded();
    }
    m_updating = false;
}

// Applies a batch change while keeping the cells and selection of surviving rows. Deleted paths
// use the old numbering and inserted ones the new, and the data source must already hold the new
// rows. For rows 0, 1, 2 with 0 deleted and 1 inserted, the list becomes old 1, new, old 2, so old
// 1 moves to 0 and old 2 stays at 2.
void TableView::changeRows(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted) {
    // The cached geometry must still describe the rows before the change, as it is the source of
    // the old counts.
    computeGeometry();
    std::vector<int> oldCounts;
    for (auto& g : m_geometry)
        oldCounts.push_back(static_cast<int>(g.rowY.size()));
    // Sets drop duplicates and sort the paths. Inserting in ascending order is what makes each
    // inserted index final, since later insertions land behind it.
    std::set<IndexPath> del(deleted.begin(), deleted.end()), ins(inserted.begin(), inserted.end());
    // Per section: old rows that stay, with the inserted rows placed at their new indices.
    std::vector<std::vector<std::optional<IndexPath>>> rows(oldCounts.size());
    bool valid = true;
    for (auto& ip : del)
        valid = valid && ip.section >= 0 && ip.section < static_cast<int>(oldCounts.size()) &&
                ip.row() >= 0 && ip.row() < oldCounts[ip.section];
    for (std::size_t s = 0; s < oldCounts.size(); ++s)
        for (int r = 0; r < oldCounts[s]; ++r)
            if (!del.count({static_cast<int>(s), r})) rows[s].push_back(IndexPath{static_cast<int>(s), r});
    for (auto& ip : ins) {
        if (!valid) break;
        // A row equal to the current count is allowed and appends at the end.
        if (ip.section < 0 || ip.section >= static_cast<int>(rows.size()) || ip.row() < 0 ||
            ip.row() > static_cast<int>(rows[ip.section].size())) {
            valid = false;
            break;
        }
        rows[ip.section].insert(rows[ip.section].begin() + ip.row(), std::nullopt);
    }
    // Asks the data source for the new counts, to be checked against the list worked out above.
    m_geometryValid = false;
    computeGeometry();
    if (valid && m_geometry.size() != rows.size()) valid = false;
    for (std::size_t s = 0; valid && s < rows.size(); ++s)
        if (m_geometry[s].rowY.size() != rows[s].size()) valid = false;
    if (!valid) {
        log::error(
            "Invalid update of a table view: the number of rows after the update does not match the data "
            "source; reloading all rows");
        // The safe way out of a mismatch is a full reload, which also clears the selection.
        reloadData();
        return;
    }
    std::map<IndexPath, IndexPath> oldToNew;
    for (std::size_t s = 0; s < rows.size(); ++s)
        for (std::size_t r = 0; r < rows[s].size(); ++r)
            if (rows[s][r]) oldToNew[*rows[s][r]] = {static_cast<int>(s), static_cast<int>(r)};
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    // Surviving cells are filed under their new paths and keep their content; the data source is
    // not asked for them again.
    for (auto& [ip, c] : m_visible) {
        auto it = oldToNew.find(ip);
        if (it == oldToNew.end())
            recycle(ip, c);
        else
            cells[it->second] = c;
    }
    m_visible = std::move(cells);
    std::set<IndexPath> sel;
    for (auto& ip : m_selected)
        if (auto it = oldToNew.find(ip); it != oldToNew.end()) sel.insert(it->second);
    m_selected = std::move(sel);
    // The row under the finger may have moved, so a touch in progress will not select anything on
    // its lift.
    m_highlighted.reset();
    updateVisibleViews();
}

void TableView::insertRows(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    changeRows(ips, {});
}
void TableView::deleteRows(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    changeRows({}, ips);
}

void TableView::reloadRows(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    // A row's new content may have a new height, which shifts the rows below it.
    m_geometryValid = false;
    for (auto& ip : ips) {
        auto it = m_visible.find(ip);
        // A row out of view has no cell to replace and will be requested when it scrolls in.
        if (it == m_visible.end()) continue;
        auto c = it->second;
        m_visible.erase(it);
        recycle(ip, c);
    }
    updateVisibleViews();
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (m_selected.empty()) return std::nullopt;
    // With several rows selected this is the first in index path order, not the latest chosen.
    return *m_selected.begin();
}

// Selection from code: unlike tapRowAtIndexPath it sends the delegate no selection callbacks. A
// path outside the table is ignored.
void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
    if (!allowsSelection || ip.row() < 0 || ip.row() >= numberOfRowsInSection(ip.section)) return;
    // The loop runs over a copy, because deselectRowAtIndexPath erases from m_selected.
    if (!allowsMultipleSelection)
        for (auto& old : std::set<IndexPath>(m_selected))
            if (old != ip) deselectRowAtIndexPath(old, false);
    m_selected.insert(ip);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    m_selected.erase(ip);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
}

void TableView::tapRowAtIndexPath(const IndexPath& tapped) {
    if (!allowsSelection) return;
    // Holds the table alive to the end of the method, in case a delegate callback releases the
    // last other reference.
    auto keep = weak_from_this().lock();
    auto del = m_delegate.lock();
    // With multiple selection a second tap on a row deselects it, without asking the delegate
    // first.
    if (allowsMultipleSelection && m_selected.count(tapped)) {
        deselectRowAtIndexPath(tapped, true);
        if (del) del->tableViewDidDeselectRowAtIndexPath(this, tapped);
        return;
    }
    std::optional<IndexPath> ip = tapped;
    // The delegate can veto with an empty result or redirect to another row, so the path it
    // returns is checked again below.
    if (del) ip = del->tableViewWillSelectRowAtIndexPath(this, tapped);
    if (!ip || ip->row() < 0 || ip->row() >= numberOfRowsInSection(ip->section)) return;
    if (!allowsMultipleSelection) {
        // Former rows are deselected and reported before the new one. A tap on the row already
        // selected passes through and is reported as selected again.
        for (auto& old : std::set<IndexPath>(m_selected)) {
            if (old == *ip) continue;
            deselectRowAtIndexPath(old, true);
            if (del) del->tableViewDidDeselectRowAtIndexPath(this, old);
        }
    }
    m_selected.insert(*ip);
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, true);
    if (del) del->tableViewDidSelectRowAtIndexPath(this, *ip);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    Rect f = rectForRowAtIndexPath(ip);
    if (f.isEmpty()) return;
    Point off = contentOffset();
    double h = bounds().height();
    // In a table 400 high, a row from 1000 to 1044 gives an offset of 1000 for Top, 822 for Middle
    // and 644 for Bottom, before clamping to the scrollable range.
    switch (position) {
    case TableViewScrollPosition::Top:
        off.y = f.minY();
        break;
    case TableViewScrollPosition::Middle:
        off.y = f.midY() - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        off.y = f.maxY() - h;
        break;
    case TableViewScrollPosition::None:
        scrollRectToVisible(f, animated);
        return;
    }
    setContentOffset(clampedOffset(off), animated);
}

void TableView::touchesBegan(const std::set<Touch*>& touches, const Event*) {
    // One touch is followed at a time; others are ignored until it ends or is cancelled.
    if (m_touch || touches.empty() || !allowsSelection) return;
    m_touch = *touches.begin();
    auto ip = indexPathForRowAtPoint(m_touch->locationInView(this));
    if (!ip) return;
    auto del = m_delegate.lock();
    // Refusing the highlight also rules out selection, since touchesEnded needs a highlighted row.
    if (del && !del->tableViewShouldHighlightRowAtIndexPath(this, *ip)) return;
    m_highlighted = ip;
    if (auto c = cellForRowAtIndexPath(*ip)) c->setHighlighted(true);
    if (del) del->tableViewDidHighlightRowAtIndexPath(this, *ip);
}

void TableView::touchesEnded(const std::set<Touch*>& touches, const Event*) {
    if (!m_touch || !touches.count(m_touch)) return;
    // Read before m_touch is cleared, as the position is needed after the callbacks.
    Point p = m_touch->locationInView(this);
    m_touch = nullptr;
    if (!m_highlighted) return;
    // Copied and cleared before the delegate is called, so the state is settled if the callback
    // reloads the table.
    IndexPath ip = *m_highlighted;
    m_highlighted.reset();
    if (auto c = cellForRowAtIndexPath(ip)) c->setHighlighted(false);
    if (auto del = m_delegate.lock()) del->tableViewDidUnhighlightRowAtIndexPath(this, ip);
    // Looked up after the callback; the tap counts if the lift is on the row where the touch
    // began.
    auto now = indexPathForRowAtPoint(p);
    // While a probe is active the cell is noted, if there is a delegate, and the row is not
    // selected.
    if (now && *now == ip && InteractionProbe::active()) {
        if (m_delegate.lock()) InteractionProbe::noteSelection(cellForRowAtIndexPath(ip).get());
        return;
    }
    if (now && *now == ip) tapRowAtIndexPath(ip);
}

void TableView::touchesCancelled(const std::set<Touch*>& touches, const Event*) {
    if (!m_touch || !touches.count(m_touch)) return;
    m_touch = nullptr;
    // Undoes the highlight and tells the delegate, but leaves the selection as it was.
    if (m_highlighted) {
        if (auto c = cellForRowAtIndexPath(*m_highlighted)) c->setHighlighted(false);
        if (auto del = m_delegate.lock()) del->tableViewDidUnhighlightRowAtIndexPath(this, *m_highlighted);
    }
    m_highlighted.reset();
}

} // namespace platform::ui
