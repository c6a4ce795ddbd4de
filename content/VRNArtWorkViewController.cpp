#include "content/VRNArtWorkViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
namespace fs = std::filesystem;
namespace log = platform::foundation::log;

namespace {

std::shared_ptr<VRNArtWorkViewController>& artworkChooserSlot() {
    static std::shared_ptr<VRNArtWorkViewController> instance;
    return instance;
}

class ArtworkGridCell : public ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "ArtworkGridCell"; }
    void didCreate() override {
        CollectionViewCell::didCreate();
        imageView = ui::ImageView::create();
        imageView->contentMode = ui::ContentMode::ScaleAspectFit;
        contentView()->addSubview(imageView);
    }
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        imageView->setFrame(contentView()->bounds().insetBy(6, 6));
    }
    std::shared_ptr<ui::ImageView> imageView;
};

constexpr const char* kArtworkCellIdentifier = "ArtworkGridCell";

} // namespace

std::optional<ArtworkPack> ArtworkPack::loadFolder(const fs::path& folder) {
    std::string error;
    auto root = platform::foundation::PropertyList::readFile(folder / "pack.plist", &error);
    if (!root || !root->isDictionary()) {
        log::error("Sticker pack " + folder.filename().string() + " has no readable pack.plist " + error);
        return std::nullopt;
    }
    ArtworkPack pack;
    pack.name = (*root)["name"].toString();
    if (pack.name.empty()) pack.name = folder.filename().string();
    const auto* list = (*root)["stickers"].asArray();
    if (!list) return std::nullopt;
    for (const auto& entry : *list) {
        const std::string file = entry["file"].toString();
        // Only plain file names inside the pack's own folder.
        if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos)
            continue;
        auto decoded = platform::graphics::ImageCodec::decodeFile((folder / file).string(), 3.0);
        if (!decoded.image) {
            log::error("Sticker " + file + " of " + pack.name + " cannot be read");
            continue;
        }
        auto info = std::make_shared<VRNArtworkInfo>();
        info->imgArtwork = decoded.image;
        info->isColorable = entry["colorable"].toBool();
        info->strName = file;
        info->strCategory = pack.name;
        pack.stickers.push_back(info);
    }
    return pack;
}

std::vector<ArtworkPack> ArtworkPack::loadPackagedPacks() {
    std::vector<ArtworkPack> packs;
    const fs::path root = platform::foundation::Bundle::main().resourcePath() / "artworks";
    std::error_code ec;
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory(ec)) folders.push_back(e.path());
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders)
        if (auto pack = loadFolder(folder)) packs.push_back(std::move(*pack));
    return packs;
}

std::shared_ptr<VRNArtWorkViewController> VRNArtWorkViewController::sharedInstance() {
    auto& slot = artworkChooserSlot();
    if (!slot) slot = ui::make<VRNArtWorkViewController>();
    return slot;
}

void VRNArtWorkViewController::resetSharedInstance() {
    artworkChooserSlot().reset();
}

void VRNArtWorkViewController::viewDidLoad() {
    m_packs = ArtworkPack::loadPackagedPacks();
    auto root = view();
    m_sheet = ui::View::create();
    m_sheet->setBackgroundColor(ui::Color(0.1, 0.1, 0.1, 0.97));
    m_sheet->setCornerRadius(14);
    root->addSubview(m_sheet);

    std::vector<std::string> titles;
    for (const auto& p : m_packs)
        titles.push_back(p.name);
    if (titles.empty()) titles.push_back("Stickers");
    m_tabs = VRNTabToolbar::initWithToolInfo<QuenbyTabToolbar>(titles);
    auto self = std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    m_tabs->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(self));
    m_sheet->addSubview(m_tabs);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->scrollDirection = ui::ScrollDirection::Vertical;
    layout->minimumLineSpacing = 8;
    layout->minimumInteritemSpacing = 8;
    layout->sectionInset = ui::EdgeInsets{8, 12, 8, 12};
    m_grid = ui::CollectionView::create(ui::Rect(), layout);
    m_grid->setBackgroundColor(ui::Color::clear());
    m_grid->registerCellClass<ArtworkGridCell>(kArtworkCellIdentifier);
    m_grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    m_grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    m_grid->accessibilityIdentifier = "artworkGrid";
    m_sheet->addSubview(m_grid);

    m_close = ui::Button::create(ui::ButtonType::Custom);
    m_close->setTitle("Close");
    m_close->setTitleColor(ui::Color::white());
    m_close->setFont(platform::graphics::Font::systemFont(15, platform::graphics::FontWeight::Semibold));
    m_close->accessibilityIdentifier = "btnCloseArtworks";
    std::weak_ptr<VRNArtWorkViewController> weak = self;
    m_close->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->choose(std::make_shared<VRNArtworkInfo>());
        },
        ui::ControlEventTouchUpInside);
    m_sheet->addSubview(m_close);
}

void VRNArtWorkViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    const double top = b.height() * 0.35;
    m_sheet->setFrame(ui::Rect(0, top, b.width(), b.height() - top + 20));
    m_close->setFrame(ui::Rect(b.width() - 80, 6, 72, 36));
    m_tabs->updateToolBarSize(std::max(1.0, b.width() - 96), 40);
    m_tabs->setFrame(ui::Rect(8, 4, std::max(1.0, b.width() - 96), 40));
    m_tabs->changeSelectionToDefaultTool(long(m_selectedPack));
    m_grid->setFrame(ui::Rect(0, 48, b.width(), b.height() - top - 48));
}

void VRNArtWorkViewController::selectArtworkCategory(const std::string& packName) {
    for (std::size_t i = 0; i < m_packs.size(); ++i)
        if (m_packs[i].name == packName) {
            m_selectedPack = i;
            if (m_tabs) m_tabs->changeSelectionToDefaultTool(long(i));
            if (m_grid) m_grid->reloadData();
        }
}

void VRNArtWorkViewController::tabToolPressed(long index) {
    if (index < 0 || std::size_t(index) >= m_packs.size()) return;
    m_selectedPack = std::size_t(index);
    m_grid->reloadData();
}

void VRNArtWorkViewController::dismissArtWorkVC() {
    if (presentingViewController())
        dismissViewController(true);
    else if (auto nav = navigationController())
        nav->popViewController(true);
}

void VRNArtWorkViewController::choose(const VRNArtworkInfoPtr& info) {
    if (auto d = m_delegate.lock())
        d->selectedArtworkInfo(info);
    else
        dismissArtWorkVC();
}

int VRNArtWorkViewController::collectionViewNumberOfItemsInSection(ui::CollectionView*, int) {
    return m_selectedPack < m_packs.size() ? int(m_packs[m_selectedPack].stickers.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VRNArtWorkViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView* cv,
                                                               const ui::IndexPath& ip) {
    auto cell =
        std::dynamic_pointer_cast<ArtworkGridCell>(cv->dequeueReusableCell(kArtworkCellIdentifier, ip));
    if (!cell || m_selectedPack >= m_packs.size() || ip.item >= int(m_packs[m_selectedPack].stickers.size()))
        return cell;
    const auto& info = m_packs[m_selectedPack].stickers[std::size_t(ip.item)];
    cell->imageView->setImage(info->imgArtwork);
    cell->imageView->tintColor = ui::Color::white();
    cell->accessibilityIdentifier = info->strName;
    return cell;
}

std::optional<platform::graphics::Size> VRNArtWorkViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView* cv, ui::CollectionViewLayout*, const ui::IndexPath&) {
    const double side = std::floor((cv->bounds().width() - 24 - 3 * 8) / 4);
    return platform::graphics::Size{std::max(1.0, side), std::max(1.0, side)};
}

void VRNArtWorkViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                      const ui::IndexPath& ip) {
    if (m_selectedPack >= m_packs.size() || ip.item < 0 ||
        ip.item >= int(m_packs[m_selectedPack].stickers.size()))
        return;
    choose(m_packs[m_selectedPack].stickers[std::size_t(ip.item)]->mutableCopy());
}

} // namespace tintora
