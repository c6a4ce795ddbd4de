/*
 * Defines the callbacks through which a table asks for its content and reports edits. Only the row
 * count and the cell have to be implemented; the rest have defaults that give one section, empty
 * titles and no editing. TableView keeps just a weak pointer to this object, so its owner must
 * keep it alive.
 */
#pragma once
// Where a table view gets its sections, rows and cells.

#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace platform::ui {

class TableView;
class TableViewCell;
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Override for more than one section; the default suits a flat list.
    virtual int numberOfSectionsInTableView(TableView* tv) {
        (void)tv;
        return 1;
    }
    virtual int tableViewNumberOfRowsInSection(TableView* tv, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* tv,
                                                                          const IndexPath& ip) = 0;
    virtual std::string tableViewTitleForHeaderInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return {};
    }
    virtual std::string tableViewTitleForFooterInSection(TableView* tv, int section) {
        (void)tv, (void)section;
        return {};
    }
    // Rows are not editable unless an override says so.
    virtual bool tableViewCanEditRowAtIndexPath(TableView* tv, const IndexPath& ip) {
        (void)tv, (void)ip;
        return false;
    }
    // Does nothing by default, so an override has to change the underlying data itself.
    virtual void tableViewCommitEditingStyle(TableView* tv, TableViewCellEditingStyle style,
                                             const IndexPath& ip) {
        (void)tv, (void)style, (void)ip;
    }
};

} // namespace platform::ui
