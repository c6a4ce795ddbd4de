/*
 * Runs the picker screen from building its views to handing over the result. Loading the view
 * registers for library changes and fills m_albums, then m_items, which the grid's data source
 * callbacks read by index. Taps edit m_picked, whose order gives the pick numbers and the order of
 * the results. A library change rebuilds albums and items but keeps the shown album and the picks
 * where they still exist. A single pick, Cancel and Add all end in finish, which reports once.
 */
#include "platform/photos/screens/PhotoPickerViewController.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace platform::photos {

using graphics::Color;
using graphics::Rect;
using graphics::Size;

namespace {

const Color kTint(0.0, 0.48, 1.0);

} // namespace

PhotoPickerViewController::PhotoPickerViewController(PhotoPickerConfiguration configuration)
    : m_configuration(configuration), m_imageManager(std::make_unique<CachingImageManager>()) {
    // A negative limit becomes 0, which means no limit.
    m_configuration.selectionLimit = std::max(0, m_configuration.selectionLimit);
}

// The picker calls shared_from_this while loading and finishing, so it must be owned by a
// shared_ptr, as the one returned here is.
std::shared_ptr<PhotoPickerViewController>
PhotoPickerViewController::create(PhotoPickerConfiguration configuration) {
    return ui::make<PhotoPickerViewController>(configuration);
}

PhotoPickerViewController::~PhotoPickerViewController() {
    m_imageManager->stopCachingImagesForAllAssets();
}

// With the Any filter mediaTypes stays as byCreationDate left it. The album counts and the grid
// both use these options, so an album is judged by the same items it would show.
FetchOptions PhotoPickerViewController::itemOptions() const {
    FetchOptions o = FetchOptions::byCreationDate(false); // newest first
    if (m_configuration.filter == PickerFilter::Images) o.mediaTypes = {MediaType::Image};
    if (m_configuration.filter == PickerFilter::Videos) o.mediaTypes = {MediaType::Video};
    return o;
}

void PhotoPickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::white());

    m_topBar = ui::View::create();
    m_topBar->setBackgroundColor(Color::white(0.97));
    m_topBar->accessibilityIdentifier = "pickerTopBar";
    root->addSubview(m_topBar);

    // The controller holds these buttons, so a strong capture in their handlers would form a cycle
    // and keep it from being destroyed.
    std::weak_ptr<PhotoPickerViewController> weak =
        std::static_pointer_cast<PhotoPickerViewController>(shared_from_this());
    m_cancelButton = ui::Button::create(ui::ButtonType::System);
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->setTitleColor(kTint);
    m_cancelButton->accessibilityIdentifier = "pickerCancel";
    m_cancelButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->cancelPressed();
        },
        ui::ControlEventTouchUpInside);
    m_topBar->addSubview(m_cancelButton);

    m_addButton = ui::Button::create(ui::ButtonType::System);
    m_addButton->setTitle("Add");
    m_addButton->setTitleColor(kTint);
    m_addButton->setFont(graphics::Font::boldSystemFont(17));
    m_addButton->accessibilityIdentifier = "pickerAdd";
    m_addButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->addPressed();
        },
        ui::ControlEventTouchUpInside);
    // With a limit of 1 a tap already finishes, so Add would have nothing to do.
    m_addButton->setHidden(m_configuration.selectionLimit == 1);
    m_topBar->addSubview(m_addButton);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(graphics::Font::boldSystemFont(17));
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->accessibilityIdentifier = "pickerTitle";
    m_topBar->addSubview(m_titleLabel);

    m_albumBar = ui::ScrollView::create();
    m_albumBar->accessibilityIdentifier = "pickerAlbums";
    root->addSubview(m_albumBar);

    m_noteLabel = ui::Label::create();
    m_noteLabel->setFont(graphics::Font::systemFont(12));
    m_noteLabel->setTextColor(Color::white(0.3));
    m_noteLabel->setNumberOfLines(2);
    m_noteLabel->setTextAlignment(ui::TextAlignment::Center);
    m_noteLabel->accessibilityIdentifier = "pickerLibraryNote";
    m_noteLabel->setHidden(true);
    root->addSubview(m_noteLabel);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->minimumInteritemSpacing = kSpacing;
    layout->minimumLineSpacing = kSpacing;
    m_grid = ui::CollectionView::create(Rect(), layout);
    m_grid->setBackgroundColor(Color::white());
    m_grid->accessibilityIdentifier = "pickerGrid";
    m_grid->registerCellClass<PhotoPickerCell>(PhotoPickerCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<PhotoPickerViewController>(shared_from_this());
    m_grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    m_grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    root->addSubview(m_grid);

    // Registration and the first load come after the views exist, because rebuilding the album bar
    // uses m_albumBar without a null check. m_observing lets finish unregister only if this point
    // was reached.
    PhotoLibrary::shared().registerChangeObserver(std::static_pointer_cast<PhotoLibraryChangeObserver>(self));
    m_observing = true;
    reloadAlbums();
    updateButtons();
}

void PhotoPickerViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    const double top = safeAreaInsets().top;
    m_topBar->setFrame(Rect(0, 0, b.width(), top + kBarHeight));
    m_cancelButton->setFrame(Rect(8, top, 80, kBarHeight));
    m_addButton->setFrame(Rect(b.width() - 88, top, 80, kBarHeight));
    // The 96 points kept free on both sides are a button's 80, its 8 of margin and a gap of 8.
    m_titleLabel->setFrame(Rect(96, top, std::max(0.0, b.width() - 192), kBarHeight));
    m_albumBar->setFrame(Rect(0, top + kBarHeight, b.width(), kAlbumBarHeight));
    double gridTop = top + kBarHeight + kAlbumBarHeight;
    // The note takes up height only while it is shown; otherwise the grid starts right under the
    // album bar.
    if (!m_noteLabel->isHidden()) {
        m_noteLabel->setFrame(Rect(12, gridTop, std::max(0.0, b.width() - 24), kNoteHeight));
        gridTop += kNoteHeight;
    }
    m_grid->setFrame(Rect(0, gridTop, b.width(), std::max(0.0, b.height() - gridTop)));
    if (auto layout =
            std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(m_grid->collectionViewLayout())) {
        // Rounding down keeps four cells and their three gaps within the width: at 375 points,
        // (375 - 6) / 4 = 92.25 gives cells of 92. Rounding up could push the fourth cell to the
        // next row.
        const double side = std::floor((b.width() - kSpacing * (kColumns - 1)) / kColumns);
        // Reloading only on a changed size spares the grid a reload on each layout pass, and makes
        // the cells ask for thumbnails of the new size.
        if (side > 0 && layout->itemSize != Size{side, side}) {
            layout->itemSize = {side, side};
            m_grid->reloadData();
        }
    }
}

// Rebuilds the album list, then the bar, the note and the items that depend on it. The index must
// be settled before the bar is rebuilt, since the bar colours the shown album by it.
void PhotoPickerViewController::reloadAlbums() {
    auto& library = PhotoLibrary::shared();
    // The shown album is remembered by identifier, and before the list is cleared, because its
    // position may shift when albums come or go. If it is gone, the first album is shown.
    const std::string shownId =
        m_albumIndex < m_albums.size() ? m_albums[m_albumIndex]->localIdentifier() : "";
    m_albums.clear();
    const FetchOptions options = itemOptions();
    for (auto subtype :
         {AssetCollectionSubtype::SmartAlbumUserLibrary, AssetCollectionSubtype::SmartAlbumFavorites,
          AssetCollectionSubtype::SmartAlbumVideos}) {
        if (subtype == AssetCollectionSubtype::SmartAlbumVideos &&
            m_configuration.filter == PickerFilter::Images)
            continue;
        for (const auto& c :
             library.fetchAssetCollectionsUnrestricted(AssetCollectionType::SmartAlbum, subtype))
            if (subtype == AssetCollectionSubtype::SmartAlbumUserLibrary ||
                library.fetchAssetsInAssetCollectionUnrestricted(c, options).count() > 0)
                m_albums.push_back(c);
    }
    for (const auto& c :
         library.fetchAssetCollectionsUnrestricted(AssetCollectionType::Album, AssetCollectionSubtype::Any))
        if (library.fetchAssetsInAssetCollectionUnrestricted(c, options).count() > 0) m_albums.push_back(c);
    m_albumIndex = 0;
    for (std::size_t i = 0; i < m_albums.size(); ++i)
        if (m_albums[i]->localIdentifier() == shownId) m_albumIndex = i;
    rebuildAlbumBar();
    updateLibraryNote();
    reloadItems();
}

// Joins up to two reasons into one sentence. A cut at 5000 entries with two unreadable folders
// gives "Not every photo is shown: the library holds more than 5000 files and folders, and 2 of
// its folders cannot be read." A single folder with an empty name stands for the library's own
// folder.
std::string PhotoPickerViewController::libraryGapsNote(const LibraryIndex::ScanGaps& gaps) {
    std::string why;
    if (gaps.cutAtEntries > 0)
        why = "the library holds more than " + std::to_string(gaps.cutAtEntries) + " files and folders";
    const auto& folders = gaps.unreadableFolders;
    if (!folders.empty()) {
        if (!why.empty()) why += ", and ";
        if (folders.size() == 1 && folders.front().empty())
            why += "the library\u2019s folder cannot be read";
        else if (folders.size() == 1)
            why += "the folder \u201c" + folders.front() + "\u201d cannot be read";
        else
            why += std::to_string(folders.size()) + " of its folders cannot be read";
    }
    return why.empty() ? std::string() : "Not every photo is shown: " + why + ".";
}

void PhotoPickerViewController::updateLibraryNote() {
    if (!m_noteLabel) return;
    const std::string note = libraryGapsNote(PhotoLibrary::shared().scanGaps());
    const bool wasHidden = m_noteLabel->isHidden();
    m_noteLabel->setText(note);
    m_noteLabel->setHidden(note.empty());
    // A new layout is needed only when the note appears or disappears, as that moves the top of
    // the grid by kNoteHeight; a changed text alone fits the same frame.
    if (wasHidden != note.empty() && isViewLoaded()) view()->setNeedsLayout();
}

// Each button's handler keeps an index into m_albums, so the buttons must be made anew whenever
// that list changes.
void PhotoPickerViewController::rebuildAlbumBar() {
    for (auto& b : m_albumButtons)
        b->removeFromSuperview();
    m_albumButtons.clear();
    std::weak_ptr<PhotoPickerViewController> weak =
        std::static_pointer_cast<PhotoPickerViewController>(shared_from_this());
    double x = 8;
    for (std::size_t i = 0; i < m_albums.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::System);
        button->setTitle(m_albums[i]->localizedTitle());
        button->setTitleColor(i == m_albumIndex ? Color::black() : kTint);
        button->accessibilityIdentifier = "album:" + m_albums[i]->localizedTitle();
        button->addTarget(
            [weak, i](ui::Control&) {
                if (auto self = weak.lock()) self->selectAlbumAtIndex(i);
            },
            ui::ControlEventTouchUpInside);
        // Short titles still get 60 points to tap. With a title 30 wide, the first button spans 8
        // to 68 and the next starts at 72.
        const double w = std::max(60.0, button->intrinsicContentSize().width + 20);
        button->setFrame(Rect(x, 4, w, kAlbumBarHeight - 8));
        x += w + 4;
        m_albumBar->addSubview(button);
        m_albumButtons.push_back(button);
    }
    m_albumBar->setContentSize({x + 4, kAlbumBarHeight});
}

// The album list itself is unchanged here, so recolouring the existing buttons is enough. An index
// past the end is ignored.
void PhotoPickerViewController::selectAlbumAtIndex(std::size_t index) {
    if (index >= m_albums.size()) return;
    m_albumIndex = index;
    for (std::size_t i = 0; i < m_albumButtons.size(); ++i)
        m_albumButtons[i]->setTitleColor(i == m_albumIndex ? Color::black() : kTint);
    reloadItems();
}

// Replaces m_items and reloads the grid in the same call, so that the index paths the grid asks
// for match the new list. With no album to show, the grid and the title are left empty.
void PhotoPickerViewController::reloadItems() {
    m_items.clear();
    if (m_albumIndex < m_albums.size()) {
        auto result = PhotoLibrary::shared().fetchAssetsInAssetCollectionUnrestricted(m_albums[m_albumIndex],
                                                                                      itemOptions());
        m_items = result.objects();
    }
    // Picked items that left the library are dropped.
    std::erase_if(m_picked, [](const AssetPtr& a) {
        // The whole library is asked, not the shown album, so picks made in one album survive a
        // switch to another.
        return !PhotoLibrary::shared().assetWithLocalIdentifier(a->localIdentifier());
    });
    if (m_titleLabel)
        m_titleLabel->setText(m_albumIndex < m_albums.size() ? m_albums[m_albumIndex]->localizedTitle() : "");
    if (m_grid) m_grid->reloadData();
    updateButtons();
}

void PhotoPickerViewController::updateButtons() {
    if (m_addButton) m_addButton->setEnabled(!m_picked.empty());
}

// Assets are matched by identifier, since a reload may bring other objects for the same photo. The
// number is the position in m_picked plus one, so unpicking the first of three turns 2 and 3 into
// 1 and 2.
int PhotoPickerViewController::pickNumberFor(const AssetPtr& asset) const {
    for (std::size_t i = 0; i < m_picked.size(); ++i)
        if (m_picked[i]->localIdentifier() == asset->localIdentifier())
            return m_configuration.selectionLimit == 1 ? -1 : static_cast<int>(i) + 1;
    return 0;
}

int PhotoPickerViewController::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return static_cast<int>(m_items.size());
}

std::shared_ptr<ui::CollectionViewCell>
PhotoPickerViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                                const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<PhotoPickerCell>(
        cv->dequeueReusableCell(PhotoPickerCell::kReuseIdentifier, ip));
    // An index path that no longer fits m_items gets its cell back without content instead of
    // reading past the end.
    if (!cell || ip.item < 0 || static_cast<std::size_t>(ip.item) >= m_items.size()) return cell;
    const AssetPtr& asset = m_items[static_cast<std::size_t>(ip.item)];
    // This sets the cell's asset identifier, which the thumbnail callback below compares, so it
    // must come before the request.
    cell->configure(asset);
    cell->setPickNumber(pickNumberFor(asset));
    if (!asset->isCloudOnly()) {
        // Thumbnails of cloud-only items are not fetched: picking one downloads it.
        // The cell may not be laid out yet: size the thumbnail from the layout.
        Size item{100, 100};
        if (auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(cv->collectionViewLayout()))
            item = layout->itemSize;
        // The thumbnail is asked for at twice the layout's size: a 92-point cell requests 192 less
        // 8, that is 184 by 184.
        const double scale = 2;
        const Size target{item.width * scale, item.height * scale};
        std::weak_ptr<PhotoPickerCell> weakCell = cell;
        const std::string id = asset->localIdentifier();
        m_imageManager->requestImageForAsset(
            asset, target, ContentMode::AspectFill, {},
            [weakCell, id](graphics::ImagePtr image, const ImageRequestInfo&) {
                // The cell may be gone, or reused for another asset, by the time the image
                // arrives; the identifier check keeps a late image out of the wrong cell. A null
                // image leaves the grey background in place.
                auto c = weakCell.lock();
                if (c && image && c->representedAssetIdentifier() == id) c->setThumbnail(image);
            });
    }
    return cell;
}

void PhotoPickerViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView* cv,
                                                                       const ui::IndexPath& ip) {
    // Picks live in m_picked, not in the grid's own selection. Clearing that selection at once
    // lets a second tap on the item arrive here again and unpick it.
    cv->deselectItemAtIndexPath(ip, false);
    if (m_finished || ip.item < 0 || static_cast<std::size_t>(ip.item) >= m_items.size()) return;
    const AssetPtr asset = m_items[static_cast<std::size_t>(ip.item)];
    if (m_configuration.selectionLimit == 1) {
        m_picked = {asset};
        finish({PickerResult(asset)});
        return;
    }
    auto it = std::find_if(m_picked.begin(), m_picked.end(), [&](const AssetPtr& a) {
        return a->localIdentifier() == asset->localIdentifier();
    });
    // A tap on a picked item removes it, even at the limit. With a limit of 3 and three picked, a
    // tap on a fourth changes nothing until one is unpicked.
    if (it != m_picked.end())
        m_picked.erase(it);
    else if (m_configuration.selectionLimit == 0 ||
             static_cast<int>(m_picked.size()) < m_configuration.selectionLimit)
        m_picked.push_back(asset);
    // All visible cells are renumbered, not just the tapped one, because removing a pick shifts
    // the numbers after it. Cells that scroll in later get theirs when they are configured.
    for (const auto& visible : cv->indexPathsForVisibleItems())
        if (auto cell = std::dynamic_pointer_cast<PhotoPickerCell>(cv->cellForItemAtIndexPath(visible)))
            if (static_cast<std::size_t>(visible.item) < m_items.size())
                cell->setPickNumber(pickNumberFor(m_items[static_cast<std::size_t>(visible.item)]));
    updateButtons();
}

// Cancelling reports an empty list, whatever was picked so far.
void PhotoPickerViewController::cancelPressed() {
    finish({});
}

void PhotoPickerViewController::addPressed() {
    // Without this check Add would report an empty list, which the receiver could not tell from
    // Cancel.
    if (m_picked.empty()) return;
    std::vector<PickerResult> results;
    for (const auto& a : m_picked)
        results.emplace_back(a);
    finish(std::move(results));
}

// The flag is set before anyone is told, so a call to finish from within the delegate or onFinish
// returns at once. Observation ends first too, so the picker is no longer registered when they
// run.
void PhotoPickerViewController::finish(std::vector<PickerResult> results) {
    if (m_finished) return;
    m_finished = true;
    if (m_observing) {
        PhotoLibrary::shared().unregisterChangeObserver(std::static_pointer_cast<PhotoLibraryChangeObserver>(
            std::static_pointer_cast<PhotoPickerViewController>(shared_from_this())));
        m_observing = false;
    }
    // The delegate may drop the last outside reference to the picker; this one keeps it alive
    // until onFinish has been read and called.
    auto keepAlive = shared_from_this();
    if (auto d = delegate.lock()) d->pickerDidFinishPicking(this, results);
    if (onFinish) onFinish(results);
}

void PhotoPickerViewController::photoLibraryDidChange(const Change&) {
    // Once finished, the picker leaves its lists as they were reported. Before the view is loaded
    // there is nothing to refresh, and viewDidLoad does the first load itself.
    if (!m_finished && isViewLoaded()) reloadAlbums();
}

} // namespace platform::photos
