#pragma once
// A scrolling grid of cells placed by a layout. Cells come from the data source, which
// dequeues them by reuse identifier (cells are registered with a factory); cells that
// scroll out of sight go back to the reuse pool. Selection follows taps (single or
// multiple) with the delegate's should/did calls; programmatic selection calls no
// delegate. Inserts, deletes, reloads and moves are checked against the data source's new
// counts: an inconsistent update is logged and turned into a full reload, never a crash.

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::ui {

enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right
};

class CollectionView : public ScrollView {
public:
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    static std::shared_ptr<CollectionView> create(const Rect& frame,
                                                  std::shared_ptr<CollectionViewLayout> layout);
    std::string className() const override { return "UICollectionView"; }
    void didCreate() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated = false);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& d);

    // ---- cells
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class T> void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [] { return make<T>(Rect()); });
    }
    void registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                   SupplementaryFactory factory);
    template <class T>
    void registerSupplementaryViewClass(const std::string& kind, const std::string& identifier) {
        registerSupplementaryView(kind, identifier, [] { return make<T>(Rect()); });
    }
    // A recycled cell (after prepareForReuse) or a new one from the factory. An identifier
    // that was never registered is a programming error: logged, and a plain cell is returned.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            const IndexPath& ip);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& identifier,
                                                                             const IndexPath& ip);

    // ---- data
    int numberOfSections();
    int numberOfItemsInSection(int section);
    void reloadData();
    void insertItems(const std::vector<IndexPath>& ips);
    void deleteItems(const std::vector<IndexPath>& ips);
    void reloadItems(const std::vector<IndexPath>& ips);
    void moveItem(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void reloadSections(const std::vector<int>& sections);
    // Runs `updates` (which call the methods above) as one change; `completion(true)` runs on
    // the next turn of the run loop (false after an inconsistent update).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});

    // ---- selection
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems() const {
        return {m_selected.begin(), m_selected.end()};
    }
    void selectItemAtIndexPath(const IndexPath& ip, bool animated,
                               CollectionViewScrollPosition position = CollectionViewScrollPosition::None);
    void deselectItemAtIndexPath(const IndexPath& ip, bool animated);
    // What a tap on the item does (highlight, should/did select or deselect).
    void tapItemAtIndexPath(const IndexPath& ip);

    // ---- geometry
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& ip) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // `p` in the collection view's own (content) coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            const IndexPath& ip) const;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const IndexPath& ip) const;
    void scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position, bool animated);

    // ---- reordering
    bool beginInteractiveMovementForItemAtIndexPath(const IndexPath& ip);
    void updateInteractiveMovementTargetPosition(Point position);
    void endInteractiveMovement();
    void cancelInteractiveMovement();
    bool isMovingItem() const { return m_moveFrom.has_value(); }

    void setBounds(const Rect& b) override;
    void setFrame(const Rect& f) override;
    void layoutSubviews() override;
    void touchesBegan(const std::set<Touch*>& touches, const Event* event) override;
    void touchesMoved(const std::set<Touch*>& touches, const Event* event) override;
    void touchesEnded(const std::set<Touch*>& touches, const Event* event) override;
    void touchesCancelled(const std::set<Touch*>& touches, const Event* event) override;

protected:
    void didScroll() override { updateVisibleViews(); }

private:
    struct Update {
        enum Kind {
            InsertItem,
            DeleteItem,
            ReloadItem,
            MoveItem,
            InsertSection,
            DeleteSection,
            ReloadSection
        } kind;
        IndexPath a, b;
    };
    void record(Update u);
    void applyUpdates(std::vector<Update> updates, std::function<void(bool)> completion);
    void ensureCounts();
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    void recycleCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell);
    void recycleAllVisible();
    void unhighlight();
    std::optional<IndexPath> displayedItemForSlot(const IndexPath& slot) const;

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::map<std::string, CellFactory> m_cellFactories;
    std::map<std::string, SupplementaryFactory> m_supplementaryFactories; // key: kind + "\n" + identifier
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> m_cellPool;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_supplementaryPool;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    std::map<std::pair<std::string, IndexPath>, std::shared_ptr<CollectionReusableView>>
        m_visibleSupplementary;
    std::vector<int> m_counts;
    bool m_countsValid = false;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    Touch* m_touch = nullptr;
    int m_batchDepth = 0;
    std::vector<Update> m_pending;
    bool m_updatingVisible = false;
    std::optional<IndexPath> m_moveFrom, m_moveTo;
    Point m_movePosition;
};

} // namespace platform::ui
