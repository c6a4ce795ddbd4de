/*
 * Runs a horizontal strip of overlay pictures and turns a tap into a picture for the delegate. The
 * strip is its own data source and delegate: it fills rows 0 and 1 from local pictures and sends
 * later rows through the cell's loadImage with a URL built from the base location. The cell's
 * thumbImage links loading and tapping, since it is filled only once a picture is there and
 * didSelectRow hands over nothing without it. Cells are recycled while loads are running, so each
 * load is tied to the URL and cancel group its cell has at that moment.
 */
#include "effects/editors/OverlayCollectionView.h"

#include "content/ShopInfoCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "ui/ImageEffects.h"
#include "vrnkit/VRNInternetConnection.h"

#include <atomic>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {
platform::graphics::ImagePtr overlayStripImage(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}
// Each call gives a new name, the first ending in "-1" and the next in "-2", so cancelling one
// cell's group does not reach the loads of another cell.
std::string overlayCellCancelGroup() {
    static std::atomic<int> next{1};
    return "OverlayCollectionViewCell-" + std::to_string(next++);
}
} // namespace

// ---------------------------------------------------------------- the cell

void OverlayCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    m_cancelGroup = overlayCellCancelGroup();
    placeHolderImage = overlayStripImage("overlay_placeholder");
    thumb = ui::ImageView::create();
    thumb->contentMode = ui::ContentMode::ScaleAspectFill;
    thumb->setClipsToBounds(true);
    contentView()->addSubview(thumb);
    setBorderColor(Color::white());
    setCornerRadius(10);
    setClipsToBounds(true);
    activityView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    activityView->tintColor = Color(1, 1, 1, 0.5);
    activityView->setHidesWhenStopped(true);
    activityView->stopAnimating();
    activityView->setHidden(true);
    thumb->addSubview(activityView);
}

void OverlayCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    thumb->setFrame(contentView()->bounds());
    const auto b = bounds();
    // The 0.6 scale of the previous pass is taken off before the frame is set, so the frame is not
    // measured through it. In a 60 point cell the spinner is laid out at 60 and then drawn at 36
    // points.
    activityView->setTransform(platform::graphics::AffineTransform::identity());
    activityView->setFrame(b);
    activityView->setCenter(ui::Point{b.midX(), b.midY()});
    activityView->setTransform(platform::graphics::AffineTransform::scale(0.6, 0.6));
}

// Cuts the cell loose from its former row. Clearing m_url makes a completion that still arrives
// fail the comparison in loadImage. The pictures are left alone here because
// collectionViewCellForItemAtIndexPath replaces both of them for the new row.
void OverlayCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    if (m_operation) m_operation->cancel();
    m_operation.reset();
    platform::net::WebImageManager::shared().cancelGroup(m_cancelGroup);
    // The new name is taken after the old group is cancelled, so the next load never shares a name
    // with the cancelled one.
    m_cancelGroup = overlayCellCancelGroup();
    m_url.clear();
    stopSpinner();
}

bool OverlayCollectionViewCell::isSpinning() const {
    return activityView && activityView->isAnimating() && !activityView->isHidden();
}

void OverlayCollectionViewCell::stopSpinner() {
    activityView->stopAnimating();
    activityView->setHidden(true);
}

// The parse result is tested first because path() is read through it. A URL that names only a host
// is refused as well, since it points at no picture.
bool OverlayCollectionViewCell::isUsableOverlayURL(const std::string& url) {
    auto parsed = platform::foundation::URL::parse(url);
    return parsed && platform::net::WebImageManager::isAllowedURL(url) && !parsed->path().empty();
}

void OverlayCollectionViewCell::loadImage(const std::string& url) {
    // Stored before the check, so url() also reports a URL that was refused, and the completion
    // below has something to compare with.
    m_url = url;
    thumb->setImage(placeHolderImage);
    // A base location that does not make a well-formed https URL is never requested.
    if (!isUsableOverlayURL(url)) {
        // An empty string is what overlayURLForRow gives when there is no base location, so it
        // passes without a log line.
        if (!url.empty())
            platform::foundation::log::warning("OverlayCheck:: not an https overlay URL: " +
                                               platform::foundation::URL::redactedForLog(url));
        return;
    }
    auto& defaults = platform::foundation::UserDefaults::standard();
    // The flag records an earlier success, not that the picture is still cached, so a picture that
    // has to be fetched again is loaded without a spinner.
    if (!defaults.boolForKey(url)) {
        activityView->setHidden(false);
        activityView->startAnimating();
    }
    // A weak reference lets the cell go away while its load is still running.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_operation = platform::net::WebImageManager::shared().loadImageWithURL(
        url, platform::net::WebImageRetryFailed,
        [weakSelf, url](const platform::graphics::ImagePtr& image, const std::string& error,
                        const std::string&) {
            auto self = std::static_pointer_cast<OverlayCollectionViewCell>(weakSelf.lock());
            // If the cell moved from row 5 to row 12, the result for image_5.jpg arrives while
            // m_url ends in image_12.jpg, and it is dropped.
            if (!self || self->m_url != url) return;
            // A failed load stops its spinner; the placeholder and the flag stay, so the next
            // display tries again.
            self->stopSpinner();
            if (!image) {
                platform::foundation::log::warning(
                    "OverlayCheck:: " + platform::foundation::URL::redactedForLog(url) + ": " + error);
                return;
            }
            // From here on didSelectRow accepts a tap on this row.
            self->thumbImage = image;
            self->thumb->setImage(image);
            platform::foundation::UserDefaults::standard().setBool(url, true);
        },
        m_cancelGroup,
        [](std::int64_t received, std::int64_t expected) {
            platform::foundation::log::info("OverlayCheck:: " + std::to_string(received) + " " +
                                            std::to_string(expected));
        });
}

// ---------------------------------------------------------------- the strip

namespace {
// Only the direction is set here. Size, insets and spacing come from the layout methods at the
// end, which the strip answers as its own delegate.
std::shared_ptr<ui::CollectionViewFlowLayout> overlayStripLayout() {
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    return layout;
}
} // namespace

OverlayCollectionView::OverlayCollectionView(const ui::Rect& frame)
    : CollectionView(frame, overlayStripLayout()) {}

std::shared_ptr<OverlayCollectionView> OverlayCollectionView::create(const ui::Rect& frame) {
    return ui::make<OverlayCollectionView>(frame);
}

void OverlayCollectionView::didCreate() {
    CollectionView::didCreate();
    pickerThumb = overlayStripImage("qt_add_image");
    // Asked on each overlayURLForRow call instead of being stored, so cells filled after a change
    // of the base location use the new one.
    mainBaseProvider = [] { return ShopInfoCenter::shared().baseURLForKey(kMainBaseKey); };
    showsHorizontalScrollIndicator = false;
    setBackgroundColor(Color::clear());
    registerCellClass<OverlayCollectionViewCell>(OverlayCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<OverlayCollectionView>(shared_from_this());
    setDataSource(self);
    setDelegate(self);
}

namespace {
constexpr int kFirstRemoteRow = 2;

// Nothing is put between the parts, so the base has to end with a slash. An empty base gives an
// empty string, not a relative path.
std::string overlayURL(const std::string& base, int row) {
    if (base.empty()) return {};
    return base + "overlayImages/image_" + std::to_string(row) + ".jpg";
}
} // namespace

// With 31 rows, 2 and 30 get a URL while 1 and 31 get an empty string. A missing provider counts
// as an empty base.
std::string OverlayCollectionView::overlayURLForRow(int row) const {
    if (row < kFirstRemoteRow || row >= overlayImageThumbsCount) return {};
    return overlayURL(mainBaseProvider ? mainBaseProvider() : std::string(), row);
}

// Rows are 76 points apart after a 16 point inset. At width 390 the left edges of rows 2, 3 and 4
// are 168, 244 and 320, so these are loaded; row 5 starts at 396 and ends the loop.
void OverlayCollectionView::loadFirstRemotePictures(double width,
                                                    const std::optional<std::string>& location) {
    const std::string base = location ? *location : ShopInfoCenter::shared().baseURLForKey(kMainBaseKey);
    // A row shows when its left edge lies inside the strip.
    for (int row = kFirstRemoteRow;
         row < kOverlayRows && kSectionInset + row * (kItemSide + kItemSpacing) < width; ++row) {
        const std::string url = overlayURL(base, row);
        // The rows share one base, so the first unusable URL ends the whole loop.
        if (!OverlayCollectionViewCell::isUsableOverlayURL(url)) return;
        platform::net::WebImageManager::shared().loadImageWithURL(
            url, 0, [](const platform::graphics::ImagePtr&, const std::string&, const std::string&) {});
    }
}

int OverlayCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return overlayImageThumbsCount;
}

std::shared_ptr<ui::CollectionViewCell>
OverlayCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    auto cell = std::static_pointer_cast<OverlayCollectionViewCell>(
        dequeueReusableCell(OverlayCollectionViewCell::kReuseIdentifier, ip));
    // A recycled cell still holds the picture of its former row. Without this, a tap during
    // loading would hand over that old picture for the new row.
    cell->thumbImage = nullptr;
    cell->accessibilityIdentifier = "overlayCell" + std::to_string(ip.row());
    if (ip.row() == 0) {
        cell->thumb->setImage(pickerThumb);
    } else if (ip.row() == 1) {
        // Decoded on first need and then kept. If the file is missing or cannot be decoded the
        // field stays null, so the next display tries again and row 1 has nothing to hand over.
        if (!packagedOverlay) {
            const auto path = platform::foundation::Bundle::main().pathForResource("image_1.jpg", "");
            if (!path.empty()) packagedOverlay = platform::graphics::ImageCodec::decodeFile(path).image;
        }
        auto packaged = packagedOverlay;
        cell->thumb->setImage(packaged);
        cell->thumbImage = packaged;
    } else {
        cell->loadImage(overlayURLForRow(ip.row()));
    }
    // Written for both cases because a recycled cell may carry the border of its former row. With
    // no selection the optional equals no path, so the width is 0.
    cell->setBorderWidth(lastSelectedCell == ip ? 2 : 0);
    return cell;
}

void OverlayCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                   const ui::IndexPath& ip) {
    didSelectRow(ip.row());
}

void OverlayCollectionView::didSelectRow(int row) {
    const ui::IndexPath ip(0, row);
    // Row 0 is exempt from the repeat check, so another photo can be picked while the picker cell
    // is already the selected one.
    if (row != 0 && lastSelectedCell == ip) return;
    auto delegate = overlayCollectionViewDelegate.lock();
    // A tap on row 0 moves no mark and leaves lastSelectedCell as it is; selectPickedOverlayCell
    // does that separately.
    if (row == 0) {
        if (delegate) delegate->didSelectOverlay(0, nullptr);
        return;
    }
    auto cell = std::dynamic_pointer_cast<OverlayCollectionViewCell>(cellForItemAtIndexPath(ip));
    if (!cell) return;
    // Returns before any mark moves, so the earlier selection stays in force.
    if (!cell->thumbImage) {
        auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
        if (!connection.isInternetConnected()) connection.showNoInternetAlert();
        return;
    }
    // Needs the old path, so lastSelectedCell is changed only further down. A previous cell that
    // is not available now gets its width when it is next filled.
    if (lastSelectedCell)
        if (auto previous = cellForItemAtIndexPath(*lastSelectedCell)) previous->setBorderWidth(0);
    cell->setBorderWidth(2);
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    lastSelectedCell = ip;
    if (delegate) delegate->didSelectOverlay(row, cell->thumbImage);
}

// Moves the mark to row 0 without calling the delegate. Once lastSelectedCell is row 0, the
// overlay chosen before passes the repeat check in didSelectRow and can be chosen again.
void OverlayCollectionView::selectPickedOverlayCell() {
    if (lastSelectedCell)
        if (auto previous = cellForItemAtIndexPath(*lastSelectedCell)) previous->setBorderWidth(0);
    auto picker = cellForItemAtIndexPath(mediaPickingIndex);
    if (!picker) return;
    picker->setBorderWidth(2);
    scrollToItemAtIndexPath(mediaPickingIndex, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    reloadData();
    lastSelectedCell = mediaPickingIndex;
}

// Returns the field, while loadFirstRemotePictures counts with the constant kItemSide. A strip
// given another size would no longer match that count.
std::optional<platform::graphics::Size> OverlayCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView*, ui::CollectionViewLayout*, const ui::IndexPath&) {
    return sizeForItem;
}

std::optional<platform::graphics::EdgeInsets>
OverlayCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView*,
                                                                  ui::CollectionViewLayout*, int) {
    return insetForSection;
}

std::optional<double> OverlayCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView*, ui::CollectionViewLayout*, int) {
    return minimumInteritemSpacingForSection;
}

} // namespace tintora
