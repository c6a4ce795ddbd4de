#pragma once
// A vertical list of rows in sections, plain or grouped. Rows come from the data source
// (cells dequeued by identifier and recycled when they scroll away); heights, headers and
// footers from the delegate or the table's defaults. Row inserts and deletes are checked
// against the data source's new counts (an inconsistent change reloads everything).

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::ui {

enum class TableViewStyle { Plain, Grouped, InsetGrouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    static std::shared_ptr<TableView> create(const Rect& frame = {},
                                             TableViewStyle style = TableViewStyle::Plain) {
        return make<TableView>(frame, style);
    }
    std::string className() const override { return "UITableView"; }

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& ds);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& d);

    double rowHeight = 44;
    double sectionHeaderHeight;
    double sectionFooterHeight;
    ViewPtr tableHeaderView;
    ViewPtr tableFooterView;
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::optional<Color> separatorColor;

    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class T> void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [identifier] { return make<T>(TableViewCellStyle::Default, identifier); });
    }
    // A recycled cell, or nullptr when none is waiting (the caller makes one).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // A recycled cell or a new one from the registered factory (a plain cell and a logged
    // error when the identifier was never registered).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& ip);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    void reloadData();
    void reloadRows(const std::vector<IndexPath>& ips,
                    TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void insertRows(const std::vector<IndexPath>& ips,
                    TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void deleteRows(const std::vector<IndexPath>& ips,
                    TableViewRowAnimation animation = TableViewRowAnimation::Automatic);

    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const {
        return {m_selected.begin(), m_selected.end()};
    }
    void selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
    // What a tap on the row does (will/did select, deselecting the previous row).
    void tapRowAtIndexPath(const IndexPath& ip);

    Rect rectForRowAtIndexPath(const IndexPath& ip);
    Rect rectForHeaderInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated);

    void setFrame(const Rect& f) override;
    void layoutSubviews() override;
    void touchesBegan(const std::set<Touch*>& touches, const Event* event) override;
    void touchesEnded(const std::set<Touch*>& touches, const Event* event) override;
    void touchesCancelled(const std::set<Touch*>& touches, const Event* event) override;

protected:
    void didScroll() override { updateVisibleViews(); }

private:
    struct SectionGeometry {
        double headerY = 0, headerHeight = 0;
        std::vector<double> rowY, rowHeight;
        double footerY = 0, footerHeight = 0;
    };
    void computeGeometry();
    void updateVisibleViews();
    void recycle(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
    void changeRows(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted);
    ViewPtr headerOrFooterView(int section, bool header);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::pair<bool, int>, ViewPtr> m_sectionViews; // (header?, section)
    std::vector<SectionGeometry> m_geometry;
    bool m_geometryValid = false;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    Touch* m_touch = nullptr;
    bool m_updating = false;
};

} // namespace platform::ui
