/*
 * Computes all frames up front in prepareLayout and answers later queries from the stored
 * sections. One running offset passes through each section's header, leading inset, lines,
 * trailing inset and footer, and its final value becomes the content length. The same code serves
 * both scroll directions by working in main and cross coordinates and converting only when a Rect
 * or Size is built. Queries see the state of the last prepare, so changed properties have no
 * effect until it runs again.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace platform::ui {

using graphics::EdgeInsets;
using graphics::Rect;
using graphics::Size;

void CollectionViewFlowLayout::prepareLayout() {
    m_sections.clear();
    m_contentSize = {};
    CollectionView* cv = collectionView();
    if (!cv) return;
    // Null when there is no delegate or it lacks the flow methods; the layout's own properties
    // then apply everywhere.
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    bool vertical = scrollDirection == ScrollDirection::Vertical;
    EdgeInsets ci = cv->contentInset();
    double crossExtent =
        vertical ? cv->bounds().width() - ci.left - ci.right : cv->bounds().height() - ci.top - ci.bottom;
    // Insets larger than the bounds give a zero extent instead of a negative one.
    crossExtent = std::max(0.0, crossExtent);
    // Axis helpers: "main" is the direction lines stack in, "cross" runs along a line.
    auto mainOf = [vertical](Size s) { return vertical ? s.height : s.width; };
    auto crossOf = [vertical](Size s) { return vertical ? s.width : s.height; };
    auto rectAt = [vertical](double main, double cross, double mainSize, double crossSize) {
        return vertical ? Rect(cross, main, crossSize, mainSize) : Rect(main, cross, mainSize, crossSize);
    };

    double main = 0;
    int sections = cv->numberOfSections();
    for (int s = 0; s < sections; ++s) {
        Section sec;
        double sectionStart = main;
        EdgeInsets inset = sectionInset;
        double lineSpacing = minimumLineSpacing, itemSpacing = minimumInteritemSpacing;
        Size headerSize = headerReferenceSize, footerSize = footerReferenceSize;
        if (flowDelegate) {
            if (auto v = flowDelegate->collectionViewLayoutInsetForSectionAtIndex(cv, this, s)) inset = *v;
            if (auto v = flowDelegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(cv, this, s))
                lineSpacing = *v;
            if (auto v =
                    flowDelegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(cv, this, s))
                itemSpacing = *v;
            if (auto v = flowDelegate->collectionViewLayoutReferenceSizeForHeaderInSection(cv, this, s))
                headerSize = *v;
            if (auto v = flowDelegate->collectionViewLayoutReferenceSizeForFooterInSection(cv, this, s))
                footerSize = *v;
        }
        double mainStart = vertical ? inset.top : inset.left, mainEnd = vertical ? inset.bottom : inset.right;
        double crossStart = vertical ? inset.left : inset.top,
               crossEnd = vertical ? inset.right : inset.bottom;

        // A header with no main extent produces no attributes. It lies before the section inset
        // and ignores the cross insets, spanning the full width of a vertical flow.
        if (mainOf(headerSize) > 0) {
            CollectionViewLayoutAttributes h;
            h.indexPath = {s, 0};
            h.representedElementKind = CollectionElementKindSectionHeader;
            h.frame = rectAt(main, 0, mainOf(headerSize), crossExtent);
            // Above the cells, which keep the default zIndex of 0.
            h.zIndex = 10;
            sec.header = h;
            main += mainOf(headerSize);
        }
        main += mainStart;

        int n = cv->numberOfItemsInSection(s);
        std::vector<Size> sizes(n, itemSize);
        if (flowDelegate)
            for (int i = 0; i < n; ++i)
                if (auto v = flowDelegate->collectionViewLayoutSizeForItemAtIndexPath(cv, this, {s, i}))
                    sizes[i] = *v;

        double avail = std::max(0.0, crossExtent - crossStart - crossEnd);
        std::vector<std::vector<int>> lines;
        double used = 0;
        for (int i = 0; i < n; ++i) {
            double c = crossOf(sizes[i]);
            // Greedy filling with the minimum spacing. With 300 available, items of 50 and spacing
            // 10, five items use 290 and a sixth would need 350, so it opens a new line. The small
            // tolerance keeps rounding errors from pushing out an item that fits exactly.
            if (lines.empty() || used + itemSpacing + c > avail + 1e-6) {
                lines.push_back({i});
                used = c;
            } else {
                lines.back().push_back(i);
                used += itemSpacing + c;
            }
        }
        sec.items.resize(n);
        // Holds the spacing of the latest spread line for the section's last line to reuse; lines
        // of one item leave it unchanged.
        double previousSpacing = itemSpacing;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            auto& line = lines[l];
            double sum = 0, lineMain = 0;
            for (int i : line) {
                sum += crossOf(sizes[i]);
                lineMain = std::max(lineMain, mainOf(sizes[i]));
            }
            bool last = l + 1 == lines.size();
            bool only = lines.size() == 1;
            double spacing = itemSpacing;
            double cross = crossStart;
            if (line.size() == 1) {
                // A single item is centred unless it ends a section of several lines, where it
                // stays at the leading edge. An item of 50 in 300 starts 125 past the inset.
                if (!last || only) cross = crossStart + (avail - sum) / 2;
            } else if (!last || only) {
                // Shares the leftover space among the gaps: five items of 50 in 300 leave 50 for
                // four gaps, 12.5 each.
                spacing = (avail - sum) / (line.size() - 1);
                previousSpacing = spacing;
            } else {
                spacing = previousSpacing;
                // The inherited spacing may be too wide for items of other sizes. Two items of 145
                // in 300 would need 302.5 with 12.5 between them, so the minimum of 10 is used and
                // they fit exactly.
                if (sum + spacing * (line.size() - 1) > avail + 1e-6) spacing = itemSpacing;
            }
            for (int i : line) {
                CollectionViewLayoutAttributes a;
                a.indexPath = {s, i};
                // Smaller items are centred within the line's thickness: one of 40 in a line of 60
                // is shifted by 10.
                double m = main + (lineMain - mainOf(sizes[i])) / 2;
                a.frame = rectAt(m, cross, mainOf(sizes[i]), crossOf(sizes[i]));
                sec.items[i] = a;
                cross += crossOf(sizes[i]) + spacing;
            }
            main += lineMain;
            // Line spacing goes only between lines; after the last one comes the section inset.
            if (!last) main += lineSpacing;
        }
        main += mainEnd;
        if (mainOf(footerSize) > 0) {
            CollectionViewLayoutAttributes f;
            f.indexPath = {s, 0};
            f.representedElementKind = CollectionElementKindSectionFooter;
            f.frame = rectAt(main, 0, mainOf(footerSize), crossExtent);
            f.zIndex = 10;
            sec.footer = f;
            main += mainOf(footerSize);
        }
        // Spans header, insets and footer, so that rect queries can rule out a whole section with
        // one test.
        sec.frame = rectAt(sectionStart, 0, main - sectionStart, crossExtent);
        m_sections.push_back(std::move(sec));
    }
    m_contentSize = vertical ? Size{crossExtent, main} : Size{main, crossExtent};
}

std::vector<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (auto& sec : m_sections) {
        // Skips a section outside the rect without testing its items. One with an empty frame is
        // still examined if its origin lies inside the rect.
        if (!sec.frame.intersects(rect) && !(sec.frame.isEmpty() && rect.contains(sec.frame.origin)))
            continue;
        if (sec.header && sec.header->frame.intersects(rect)) out.push_back(*sec.header);
        for (auto& a : sec.items)
            if (a.frame.intersects(rect)) out.push_back(a);
        if (sec.footer && sec.footer->frame.intersects(rect)) out.push_back(*sec.footer);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& ip) const {
    // Also covers queries before the first prepare, when there are no sections.
    if (ip.section < 0 || ip.section >= static_cast<int>(m_sections.size())) return std::nullopt;
    auto& items = m_sections[ip.section].items;
    if (ip.item < 0 || ip.item >= static_cast<int>(items.size())) return std::nullopt;
    return items[ip.item];
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                               const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= static_cast<int>(m_sections.size())) return std::nullopt;
    auto& sec = m_sections[ip.section];
    // The item part of the path is ignored, as a section has at most one header and one footer; an
    // absent one gives nullopt.
    if (kind == CollectionElementKindSectionHeader) return sec.header;
    if (kind == CollectionElementKindSectionFooter) return sec.footer;
    return std::nullopt;
}

} // namespace platform::ui
