/*
 * Shows one sticker pack as a grid of square cells and fills each cell with its picture. The grid
 * is its own data source and delegate: it asks customDelegate where a picture lies, then loads it
 * over the network or from disk. Cells are reused, so a load remembers the location it was started
 * for, and its result is dropped if the cell has moved on to another. Remote loads share one
 * cancel group, so they can be stopped one by one or all together. Cell size and spacing come from
 * metricsForWidth.
 */
#include "content/VRNArtWorkCollectionView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/View.h"
#include "vrnkit/VRNInternetConnection.h"

#include <atomic>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
using platform::net::WebImageManager;

namespace {

// Only the start of the string is tested, so "https" matches too, while an empty location counts
// as local.
bool isRemoteLocation(const std::string& location) {
    return location.rfind("http", 0) == 0;
}

// Gives "ArtworkGrid-1", "ArtworkGrid-2" and so on. The counter is atomic, so two grids never
// share a name within one run, and cancelling one leaves the other's loads alone.
std::string nextArtworkGridGroup() {
    static std::atomic<unsigned long> counter{0};
    return "ArtworkGrid-" + std::to_string(++counter);
}

} // namespace

VRNArtWorkCollectionView::VRNArtWorkCollectionView(const ui::Rect& frame)
    : CollectionView(frame, ui::CollectionViewFlowLayout::create()), m_cancelGroup(nextArtworkGridGroup()) {}

VRNArtWorkCollectionView::~VRNArtWorkCollectionView() {
    WebImageManager::shared().cancelGroup(m_cancelGroup);
}

// Setup waits for this call because initialize() uses shared_from_this(), which does not work
// inside the constructor, before a shared_ptr owns the grid.
void VRNArtWorkCollectionView::didCreate() {
    CollectionView::didCreate();
    initialize();
}

void VRNArtWorkCollectionView::initialize() {
    auto self = std::static_pointer_cast<VRNArtWorkCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    setDataSource(self);
    setDelegate(self);
    std::static_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout())->scrollDirection =
        ui::ScrollDirection::Vertical;
    registerCellClass<ArtWorkCollectionViewCell>(ArtWorkCollectionViewCell::kReuseIdentifier);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    scSpaceBetween = ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad ? 70 : 40;
    std::weak_ptr<VRNArtWorkCollectionView> weak = self;
    // Reloads when the network returns, so that cells whose pictures could not be fetched ask
    // again. The grid of page 0 is left out by the intCatagoryNo test. The weak pointer keeps the
    // observer from holding the grid alive, and the hop to the main queue keeps the reload there
    // whichever thread posts.
    m_reachability = fnd::NotificationCenter::defaultCenter().addObserver(
        platform::net::kNetworkReachabilityChangedNotification, nullptr, [weak](const fnd::Notification&) {
            fnd::dispatch::main().async([weak] {
                auto grid = weak.lock();
                if (grid && vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected() &&
                    grid->intCatagoryNo > 0)
                    grid->reloadData();
            });
        });
}

void VRNArtWorkCollectionView::cancelRunningDownloads() {
    // Clearing the map only lets go of the operations; the group call below is what stops the
    // loads.
    dicOperations.clear();
    WebImageManager::shared().cancelGroup(m_cancelGroup);
}

void VRNArtWorkCollectionView::resumeDownloading() {
    cancelRunningDownloads();
    reloadData();
}

// Works out spacing first and gives the cells what is left of the width. A phone 414 wide with s =
// 40 has side insets of 40, a gap of 3 * 40 = 120 and two columns, so side = (414 - 80 - 120) / 2
// = 107. A pad 1024 wide and 1366 high with s = 70 has five columns: (1024 - 140 - 280) / 5 =
// 120.8.
VRNArtWorkCollectionView::Metrics VRNArtWorkCollectionView::metricsForWidth(double v, double s, bool pad,
                                                                            double screenHeight) {
    Metrics m;
    m.insets = platform::graphics::EdgeInsets{s / 2, s, 0, s};
    m.interItem = pad ? s : s * 3 * v / 414;
    m.line = pad ? s : s * 1.5 * v / 414;
    m.columns = pad ? (screenHeight >= 1366 ? 5 : 4) : 2;
    m.side = (v - m.insets.left - m.insets.right - m.interItem * (m.columns - 1)) / m.columns;
    return m;
}

VRNArtWorkCollectionView::Metrics VRNArtWorkCollectionView::metrics() const {
    const auto& device = ui::DeviceProfile::current();
    return metricsForWidth(frame().width(), scSpaceBetween, device.idiom == ui::UserInterfaceIdiom::Pad,
                           device.screenSize.height);
}

int VRNArtWorkCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    // A negative count is shown as an empty grid.
    return int(std::max(0L, intNumberOfCells));
}

std::shared_ptr<ui::CollectionViewCell>
VRNArtWorkCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<ArtWorkCollectionViewCell>(
        dequeueReusableCell(ArtWorkCollectionViewCell::kReuseIdentifier, ip));
    if (!cell) return cell;
    cell->accessibilityIdentifier = "artwork" + std::to_string(ip.item);
    auto delegate = customDelegate.lock();
    const std::string location =
        delegate ? delegate->getArtworkImageURLofCategory(intCatagoryNo, ip.item) : "";
    // Set before any load starts, because the completion handlers compare against it.
    cell->presentingImageUrl = location;
    cell->showActivityIndicator();
    // With no delegate or no known location the cell stays on its activity indicator.
    if (location.empty()) return cell;
    std::weak_ptr<ArtWorkCollectionViewCell> weakCell = cell;
    std::weak_ptr<VRNArtWorkCollectionView> weakGrid = std::static_pointer_cast<VRNArtWorkCollectionView>(
        std::static_pointer_cast<ui::View>(shared_from_this()));
    if (isRemoteLocation(location)) {
        auto op = WebImageManager::shared().loadImageWithURL(
            location, platform::net::WebImageHighPriority | platform::net::WebImageContinueInBackground,
            [weakCell, weakGrid](const platform::graphics::ImagePtr& image, const std::string&,
                                 const std::string& url) {
                auto c = weakCell.lock();
                // The cell may have been reused while the load ran; the URL test stops an old
                // picture from landing in a cell that now stands for another artwork.
                if (!image || !c || c->presentingImageUrl != url) return;
                c->hideActivityIndicator();
                c->imgView->setImage(image);
                if (auto g = weakGrid.lock()) g->dicOperations.erase(url);
            },
            m_cancelGroup);
        if (op) dicOperations[location] = op;
        return cell;
    }
    // Decoding runs on a background queue and only the finished image goes back to the main queue,
    // where the views are touched. These reads have no operation to cancel, so the location test
    // below is what discards a late one.
    fnd::dispatch::global(fnd::dispatch::Priority::Background).async([location, weakCell] {
        auto image = platform::graphics::ImageCodec::decodeFile(location, 1.0).image;
        fnd::dispatch::main().async([location, weakCell, image] {
            auto c = weakCell.lock();
            if (!c || c->presentingImageUrl != location) return;
            c->hideActivityIndicator();
            c->imgView->setImage(image);
        });
    });
    return cell;
}

void VRNArtWorkCollectionView::collectionViewDidEndDisplayingCell(ui::CollectionView*,
                                                                  ui::CollectionViewCell* cell,
                                                                  const ui::IndexPath&) {
    auto* artwork = dynamic_cast<ArtWorkCollectionViewCell*>(cell);
    // A cell that leaves the screen gives up its remote load. If the load has already finished,
    // its map entry is gone and nothing is left to cancel.
    if (!artwork || !isRemoteLocation(artwork->presentingImageUrl)) return;
    auto it = dicOperations.find(artwork->presentingImageUrl);
    if (it == dicOperations.end()) return;
    if (it->second) it->second->cancel();
    dicOperations.erase(it);
}

void VRNArtWorkCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                      const ui::IndexPath& ip) {
    // This switch is global to the views, so it is turned on before the delegate reacts to the tap
    // with animated views.
    ui::View::setAnimationsEnabled(true);
    if (auto d = customDelegate.lock()) d->artworkSelected(ip.item, intCatagoryNo);
}

std::optional<platform::graphics::Size> VRNArtWorkCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    // A very narrow frame makes the computed side negative: width 0 on a phone with spacing 40
    // gives (0 - 80 - 0) / 2 = -40. The floor of 1 keeps the layout from getting such a size.
    const double side = std::max(1.0, metrics().side);
    return platform::graphics::Size{side, side};
}

std::optional<platform::graphics::EdgeInsets>
VRNArtWorkCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                     ui::CollectionViewLayout*, int) {
    return metrics().insets;
}

std::optional<double> VRNArtWorkCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return metrics().line;
}

std::optional<double> VRNArtWorkCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return metrics().interItem;
}

} // namespace tintora
