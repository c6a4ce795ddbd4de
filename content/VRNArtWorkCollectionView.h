#pragma once
// The grid of one sticker pack in the sticker chooser: two columns on a phone, four or
// five on a pad. Each cell loads its artwork when shown (packaged pictures are read off
// the main thread; remote ones through the shared image loader). The grid's loads form
// their own cancel group, so cancelling them when the user leaves the page never touches
// another screen's loads.

#include "content/ArtWorkCollectionViewCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/net/WebImageOperation.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <map>
#include <memory>
#include <string>

namespace tintora {

// What a pack grid asks of the chooser that holds it.
class ArtWorkCollectionViewDelagate {
public:
    virtual ~ArtWorkCollectionViewDelagate() = default;
    virtual void artworkSelected(long artworkNo, long categoryNo) { (void)artworkNo, (void)categoryNo; }
    // Where the picture of artwork `index` of pack `category` lies (a path or a URL).
    virtual std::string getArtworkImageURLofCategory(long category, long index) {
        (void)category, (void)index;
        return {};
    }
};

class VRNArtWorkCollectionView : public platform::ui::CollectionView,
                                 public platform::ui::CollectionViewDataSource,
                                 public platform::ui::CollectionViewDelegateFlowLayout {
public:
    explicit VRNArtWorkCollectionView(const platform::ui::Rect& frame);
    static std::shared_ptr<VRNArtWorkCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<VRNArtWorkCollectionView>(frame);
    }
    ~VRNArtWorkCollectionView() override;
    std::string className() const override { return "VRNArtWorkCollectionView"; }
    void didCreate() override;
    void initialize();

    std::weak_ptr<ArtWorkCollectionViewDelagate> customDelegate;
    long intCatagoryNo = 0;
    long intNumberOfCells = 0;
    double scSpaceBetween = 40;
    // This grid's remote loads in flight, by URL.
    std::map<std::string, std::shared_ptr<platform::net::WebImageOperation>> dicOperations;

    // Cancels this grid's loads in flight (and only this grid's).
    void cancelRunningDownloads();
    // Cancels, then reloads so the visible cells load again.
    void resumeDownloading();
    const std::string& cancelGroup() const { return m_cancelGroup; }

    // The grid's geometry for a frame width `width`: square cells of `side` points.
    struct Metrics {
        platform::graphics::EdgeInsets insets;
        double interItem = 0;
        double line = 0;
        int columns = 2;
        double side = 0;
    };
    static Metrics metricsForWidth(double width, double spaceBetween, bool pad, double screenHeight);

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView* cv, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    void collectionViewDidEndDisplayingCell(platform::ui::CollectionView* cv,
                                            platform::ui::CollectionViewCell* cell,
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
    Metrics metrics() const;
    std::string m_cancelGroup;
    platform::foundation::ObserverToken m_reachability;
};

} // namespace tintora
