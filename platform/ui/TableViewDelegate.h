#pragma once
// Row heights, section headers and footers, and selection of a table view. Heights
// answered nullopt keep the table's own (rowHeight, sectionHeaderHeight, ...).

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>

namespace platform::ui {

class TableView;
class TableViewCell;
class View;

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return std::nullopt;
    }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return nullptr;
    }
    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
        return true;
    }
    // A finger came down on the row (highlighted) or lifted or left it (unhighlighted).
    virtual void tableViewDidHighlightRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
    }
    virtual void tableViewDidUnhighlightRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
    }
    // Return another row to select instead, or nullopt to select nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv;
        return ip;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) { (void)tv, (void)ip; }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
    }
    virtual void tableViewWillDisplayCell(TableView* tv, TableViewCell* cell, const IndexPath& ip) {
        (void)tv, (void)cell, (void)ip;
    }
};

} // namespace platform::ui
