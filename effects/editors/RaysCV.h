#pragma once
// The split-colour editor's list of ray counts (1 to 5): 60-point cells of the pictures
// "ray1" … "ray5", the chosen one with a white 1.5-point border. Cells pop in from a fifth of
// their size whenever they are displayed; a choice centres the cell and tells the delegate.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "platform/ui/ImageView.h"

#include <optional>
#include <vector>

namespace tintora {

struct RaysCVModel {
    int idx = 0;
};

class RaysSelectionDelegate {
public:
    virtual ~RaysSelectionDelegate() = default;
    virtual void didSelectRays(int count) = 0;
};

class RaysCVCell : public platform::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "RaysCVCell"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> imageView;

    void configure(const RaysCVModel& model);
    void showSelection(bool selected);
};

class RaysCV : public platform::ui::CollectionView,
               public platform::ui::CollectionViewDataSource,
               public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* cellID = "RaysCVCell";
    static constexpr double kPopInScale = 0.2;
    static constexpr double kPopInDuration = 0.3;

    explicit RaysCV(const platform::ui::Rect& frame = {});
    std::string className() const override { return "RaysCV"; }
    void didCreate() override;

    std::weak_ptr<RaysSelectionDelegate> raysSelectionDelegate;
    std::optional<platform::ui::IndexPath> selectedIndex;
    std::vector<RaysCVModel> data;

    // Delegate and data source = the list; with no selection yet, row 1 (two rays).
    void setup();
    void updateSelection(const std::optional<platform::ui::IndexPath>& previous);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    void collectionViewWillDisplayCell(platform::ui::CollectionView* cv,
                                       platform::ui::CollectionViewCell* cell,
                                       const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
};

} // namespace tintora
