// Inserts, deletes, reloads and moves of items and sections, as one checked change.
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace platform::ui {

namespace log = foundation::log;

// Inside a batch the change only waits in m_pending; outside one, as with a lone moveItem(), it is
// applied at once as a batch of one.
void CollectionView::record(Update u) {
    if (m_batchDepth > 0) {
        m_pending.push_back(u);
        return;
    }
    applyUpdates({u}, nullptr);
}

void CollectionView::insertItems(const std::vector<IndexPath>& ips) {
    // The batch makes the paths count as one change. Applied singly, the first of two inserts
    // would be checked against a data source that already holds both, and fail.
    performBatchUpdates([&] {
        for (auto& ip : ips)
            record({Update::InsertItem, ip, {}});
    });
}

void CollectionView::deleteItems(const std::vector<IndexPath>& ips) {
    performBatchUpdates([&] {
        for (auto& ip : ips)
            record({Update::DeleteItem, ip, {}});
    });
}

void CollectionView::reloadItems(const std::vector<IndexPath>& ips) {
    performBatchUpdates([&] {
        for (auto& ip : ips)
            record({Update::ReloadItem, ip, {}});
    });
}

void CollectionView::moveItem(const IndexPath& from, const IndexPath& to) {
    record({Update::MoveItem, from, to});
}

void CollectionView::insertSections(const std::vector<int>& sections) {
    performBatchUpdates([&] {
        // Only the section of this path is read by applyUpdates(); the item 0 is a filler.
        for (int s : sections)
            record({Update::InsertSection, {s, 0}, {}});
    });
}

void CollectionView::deleteSections(const std::vector<int>& sections) {
    performBatchUpdates([&] {
        for (int s : sections)
            record({Update::DeleteSection, {s, 0}, {}});
    });
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
    performBatchUpdates([&] {
        for (int s : sections)
            record({Update::ReloadSection, {s, 0}, {}});
    });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool)> completion) {
    // The depth lets calls such as insertItems() run inside `updates` and merely queue their
    // changes; only the outermost call applies them.
    ++m_batchDepth;
    if (updates) updates();
    --m_batchDepth;
    if (m_batchDepth > 0) {
        // A nested batch joins the outer one; its completion runs with it.
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    // Emptied before applying, so changes recorded from callbacks during the update start a new
    // list instead of mixing with this one.
    auto pending = std::move(m_pending);
    m_pending.clear();
    applyUpdates(std::move(pending), std::move(completion));
}

// Works out where each new item came from, checks the result against the data source, then carries
// cells, selection and highlight to their new paths. Deletes, reloads and move origins use old
// indices; inserts and move targets use new ones. From a section of 3 items, deleting 0 and
// inserting at 2 leaves old 1 and 2 at 0 and 1 with a new item at 2, so the data source must
// answer 3.
void CollectionView::applyUpdates(std::vector<Update> updates, std::function<void(bool)> completion) {
    // Keeps the view alive should a callback drop the last other reference; for a view not held by
    // a shared_ptr it is just null.
    auto keep = weak_from_this().lock();
    auto finish = [completion](bool ok) {
        if (completion) foundation::RunLoop::main().post([completion, ok] { completion(ok); });
    };
    if (!m_countsValid) {
        // Nothing was shown yet: there is nothing to move; the next layout asks afresh.
        reloadData();
        finish(true);
        return;
    }
    // A copy, because ensureCounts() refills m_counts below while the old paths are still being
    // resolved.
    const std::vector<int> oldCounts = m_counts;
    const int oldSections = static_cast<int>(oldCounts.size());
    bool valid = true;
    std::set<int> deletedSections, insertedSections;
    std::set<IndexPath> deletedItems, reloadedItems;
    std::vector<std::pair<IndexPath, std::optional<IndexPath>>>
        arrivals; // new path, old path (nullopt = new item)
    std::set<IndexPath> movedFrom;
    for (auto& u : updates) {
        switch (u.kind) {
        case Update::DeleteSection:
            deletedSections.insert(u.a.section);
            break;
        case Update::InsertSection:
            insertedSections.insert(u.a.section);
            break;
        // A reload is a delete and an insert at the same index, so the section's old items are
        // dropped and its count may change freely.
        case Update::ReloadSection:
            deletedSections.insert(u.a.section);
            insertedSections.insert(u.a.section);
            break;
        case Update::DeleteItem:
            deletedItems.insert(u.a);
            break;
        case Update::ReloadItem:
            reloadedItems.insert(u.a);
            break;
        case Update::InsertItem:
            arrivals.emplace_back(u.a, std::nullopt);
            break;
        case Update::MoveItem:
            arrivals.emplace_back(u.b, u.a);
            // Without this the item would also stay at its old place and be counted twice.
            movedFrom.insert(u.a);
            break;
        }
    }
    auto oldExists = [&](const IndexPath& ip) {
        return ip.section >= 0 && ip.section < oldSections && ip.item >= 0 && ip.item < oldCounts[ip.section];
    };
    for (int s : deletedSections)
        valid = valid && s >= 0 && s < oldSections;
    // An item may not be both deleted and moved, and below, none may be moved out of a deleted
    // section.
    for (auto& ip : deletedItems)
        valid = valid && oldExists(ip) && !movedFrom.count(ip);
    for (auto& ip : reloadedItems)
        valid = valid && oldExists(ip);
    for (auto& ip : movedFrom)
        valid = valid && oldExists(ip) && !deletedSections.count(ip.section);

    // New sections: the old ones that stay, then the inserted ones at their new indices.
    std::vector<std::optional<int>> sections;
    for (int s = 0; s < oldSections; ++s)
        if (!deletedSections.count(s)) sections.push_back(s);
    // The set runs in ascending order, so each index is final when it is used. With old sections
    // 0, 1, 2, deleting 0 and inserting 0 and 3 gives new, 1, 2, new. An index equal to the size
    // appends; a larger one would leave a gap and is invalid.
    for (int s : insertedSections) {
        if (s < 0 || s > static_cast<int>(sections.size())) {
            valid = false;
            break;
        }
        sections.insert(sections.begin() + s, std::nullopt);
    }
    // New items of each section: the old items that stay, then arrivals by ascending new path.
    std::vector<std::vector<std::optional<IndexPath>>> items(sections.size());
    for (std::size_t ns = 0; ns < sections.size() && valid; ++ns) {
        if (!sections[ns]) continue;
        int os = *sections[ns];
        for (int i = 0; i < oldCounts[os]; ++i) {
            IndexPath ip{os, i};
            if (!deletedItems.count(ip) && !movedFrom.count(ip)) items[ns].push_back(ip);
        }
    }
    // Lower targets must go in first: with two items staying, inserts at 3 and 0 work only as 0
    // then 3, since 3 lies past the end until the first has been added.
    std::sort(arrivals.begin(), arrivals.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [to, from] : arrivals) {
        if (!valid) break;
        if (to.section < 0 || to.section >= static_cast<int>(items.size()) || to.item < 0 ||
            to.item > static_cast<int>(items[to.section].size())) {
            valid = false;
            break;
        }
        items[to.section].insert(items[to.section].begin() + to.item, from);
    }

    // The data source must already answer the new counts.
    m_countsValid = false;
    ensureCounts();
    // Also protects the loop below, which indexes m_counts by the new sections.
    if (valid && m_counts.size() != items.size()) valid = false;
    for (std::size_t s = 0; valid && s < items.size(); ++s) {
        if (sections[s] && insertedSections.count(static_cast<int>(s)) == 0 &&
            m_counts[s] != static_cast<int>(items[s].size()))
            valid = false;
        // An inserted (or reloaded) section takes whatever count the data source gives.
        if (!sections[s]) items[s].assign(m_counts[s], std::nullopt);
    }
    if (!valid) {
        log::error(
            "Invalid batch update of a collection view: the number of items after the update does not match "
            "the data source; reloading all items");
        reloadData();
        finish(false);
        return;
    }

    // An old path missing from this map no longer exists; the steps below rely on that to drop its
    // cell, selection and highlight.
    std::map<IndexPath, IndexPath> oldToNew;
    for (std::size_t s = 0; s < items.size(); ++s)
        for (std::size_t i = 0; i < items[s].size(); ++i)
            if (items[s][i]) oldToNew[*items[s][i]] = IndexPath{static_cast<int>(s), static_cast<int>(i)};

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells;
    // Cells go into a fresh map because paths can shift onto each other: with 0 moving to 1 and 1
    // to 2, changing keys in place could overwrite a cell not yet visited.
    for (auto& [ip, cell] : m_visibleCells) {
        auto it = oldToNew.find(ip);
        if (it == oldToNew.end() || reloadedItems.count(ip))
            recycleCell(ip, cell);
        else
            cells[it->second] = cell;
    }
    m_visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    // Reloaded items are still in oldToNew, so they lose their cell above but keep their
    // selection.
    for (auto& ip : m_selected) {
        auto it = oldToNew.find(ip);
        if (it != oldToNew.end()) selected.insert(it->second);
    }
    m_selected = std::move(selected);
    if (m_highlighted) {
        auto it = oldToNew.find(*m_highlighted);
        if (it == oldToNew.end())
            m_highlighted.reset();
        else
            m_highlighted = it->second;
    }
    // Headers and footers are asked again.
    auto sups = std::move(m_visibleSupplementary);
    m_visibleSupplementary.clear();
    for (auto& [key, v] : sups) {
        v->removeFromSuperview();
        m_supplementaryPool[key.first + "\n" + v->reuseIdentifier()].push_back(v);
    }
    if (m_layout) m_layout->invalidateLayout();
    // Prepared before the offsets are read, so that the limit belongs to the new content.
    prepareLayoutIfNeeded();
    // Content that shrank under the shown area: the view moves back to rest at the content's
    // end, as the platform's collection view does after an update, rather than stay over
    // nothing.
    const Point offset = contentOffset(), limit = maximumContentOffset();
    // Each axis is only ever lowered: at offset y 900 with a limit of 600 the view goes to 600,
    // while an x within its limit stays.
    if (offset.x > limit.x || offset.y > limit.y)
        setContentOffset({std::min(offset.x, limit.x), std::min(offset.y, limit.y)}, false);
    // Comes after the offset is settled, so that views are made for the area finally shown.
    updateVisibleViews();
    finish(true);
}

} // namespace platform::ui
