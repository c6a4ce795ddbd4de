#pragma once
// The horizontal strip of saved projects on the home screen: one square cell per project
// (newest first, as the host hands them), padded with placeholders up to three cells. A
// cell shows its project's saved thumbnail once decoded on demand (ProjectThumbnailCache),
// so the strip's cost follows the cells on screen, not the number of projects. A
// tap reports the project and its thumbnail's rectangle; the host hides, shows, inserts,
// deletes and refreshes cells around the zoom into the project detail screen.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"
#include "projects/screens/ProjectCVCellModel.h"
#include "projects/screens/ProjectCollectionViewCell.h"
#include "projects/screens/ProjectCollectionViewDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class ProjectCollectionView : public platform::ui::CollectionView,
                              public platform::ui::CollectionViewDataSource,
                              public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int kMinimumCellCount = 3;
    static constexpr double kSideInset = 24;
    // Spacing per strip interior width (14 points on a 327-point interior).
    static constexpr double kSpacingFactor = 0.04281345565749235;
    static constexpr double kShowFadeDuration = 0.3;
    static constexpr const char* kPlaceholderImageName = "ALL_project_paceholder";

    explicit ProjectCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<ProjectCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<ProjectCollectionView>(frame);
    }
    std::string className() const override { return "ProjectCollectionView"; }
    void didCreate() override;

    std::vector<ProjectCVCellModelPtr> arrDataSource;
    void setArrDataSource(std::vector<ProjectCVCellModelPtr> models) { arrDataSource = std::move(models); }

    std::shared_ptr<ProjectCollectionViewDelegate> projectColViewDelegate() const {
        return m_delegate.lock();
    }
    void setProjectColViewDelegate(const std::shared_ptr<ProjectCollectionViewDelegate>& d) {
        m_delegate = d;
    }

    double getCellWidth() const { return frame().height(); }
    // The kind icons of selective colour (0), collage (1) and photo edit (2); nothing otherwise.
    static platform::graphics::ImagePtr getProjectImageForType(unsigned long type);
    static platform::graphics::ImagePtr placeholderImage();

    // Nothing happens to an item that is not on screen.
    void hideCell(bool hide, std::int64_t index);
    void insertItem(const ProjectCVCellModelPtr& model, std::int64_t index);
    void deleteItemAtIndex(std::int64_t index);
    // Shows `image` in the item's cell; the model and its loader keep it at cell size.
    void reloadAtIndex(std::int64_t index, const platform::graphics::ImagePtr& image);
    // `image` shrunk to cover a cell's square at the screen's scale, keeping its aspect ratio
    // and point size; the image itself when it is no larger than that. A cell model lives
    // as long as the gallery, so it never holds a photo at full size.
    platform::graphics::ImagePtr cellSizedImage(const platform::graphics::ImagePtr& image) const;
    // A cell's side in pixels on the main screen.
    int cellSidePixels() const;
    // The thumbnail's frame in the host's container view; zero when the cell is not on screen.
    platform::graphics::Rect frameForItemAtIndex(std::int64_t index);

    // ---- collection view protocols
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::Size>
    collectionViewLayoutSizeForItemAtIndexPath(platform::ui::CollectionView* cv,
                                               platform::ui::CollectionViewLayout* layout,
                                               const platform::ui::IndexPath& ip) override;
    std::optional<platform::graphics::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        platform::ui::CollectionView* cv, platform::ui::CollectionViewLayout* layout, int section) override;

private:
    void initialize();
    double spacing() const;
    bool validIndex(std::int64_t index) const;
    platform::ui::View* containerView(platform::ui::ViewPtr& keepAlive) const;
    std::shared_ptr<ProjectCollectionViewCell> visibleCell(std::int64_t index) const;
    platform::graphics::Rect thumbnailRect(ProjectCollectionViewCell& cell) const;
    // Shows the project's saved thumbnail in `cell` once it is decoded (ProjectThumbnailCache).
    void requestThumbnail(const std::shared_ptr<ProjectCollectionViewCell>& cell, const std::string& path);
    std::weak_ptr<ProjectCollectionViewDelegate> m_delegate;
};

} // namespace tintora
