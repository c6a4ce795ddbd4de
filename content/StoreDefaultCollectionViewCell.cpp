/*
 * Draws one catalogue item as a square tile with picture, texts, get button, progress bar and
 * downloaded mark. didCreate builds the views once, layoutSubviews places them, and setShopItem
 * fills them and may start a thumbnail fetch. The owning grid then calls showPrgressView and
 * updateCellAfterDownload to settle which of button, bar and mark is visible. Cells are recycled,
 * so m_item is the reference against which late pictures are checked, and prepareForReuse clears
 * what the previous item left.
 */
#include "content/StoreDefaultCollectionViewCell.h"

#include "content/LocalImageLoader.h"
#include "content/SPArtwork.h"
#include "content/SPFilter.h"
#include "content/SPFontPack.h"
#include "content/SPLayout.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "ui/ImageEffects.h"
#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;

namespace {

void applyStoreTextShadow(ui::Label& label) {
    label.shadow.color = ui::Color::black();
    label.shadow.offset = ui::Size{0.5, 1};
    label.shadow.radius = 4;
    label.shadow.opacity = 0.6;
}

} // namespace

// The order in which views are added is their stacking order: the spinner lies at the bottom, so a
// loaded picture covers it, and the dark strip comes after the picture but before the labels.
void StoreDefaultCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    setCornerRadius(10);
    setClipsToBounds(true);
    setBackgroundColor(VRNColor::colorWithHexaValue("F4F4F4", 1));
    auto content = contentView();
    m_indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    m_indicator->color = ui::Color(0, 0, 0, 0.2);
    m_indicator->setFrame(content->bounds());
    m_indicator->tag = kIndicatorTag;
    m_indicator->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    m_indicator->setHidden(true);
    content->insertSubview(m_indicator, 0);
    imageViewBackground = ui::ImageView::create();
    imageViewBackground->contentMode = ui::ContentMode::ScaleAspectFill;
    imageViewBackground->setClipsToBounds(true);
    content->addSubview(imageViewBackground);
    // A dark strip under the title and subtitle keeps white text readable on a light picture.
    m_textScrim = ui::View::create();
    m_textScrim->setBackgroundColor(ui::Color(0, 0, 0, 0.38));
    m_textScrim->userInteractionEnabled = false;
    content->addSubview(m_textScrim);
    lblTitle = ui::Label::create("");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(15));
    lblTitle->setTextColor(ui::Color::white());
    lblTitle->accessibilityIdentifier = "lblTitle";
    content->addSubview(lblTitle);
    lblSubTitle = ui::Label::create("");
    lblSubTitle->setFont(platform::graphics::Font::systemFont(12));
    lblSubTitle->setTextColor(ui::Color::white());
    content->addSubview(lblSubTitle);
    btnGet = ui::Button::create(ui::ButtonType::Custom);
    btnGet->setTitle(kGetTitle);
    btnGet->setTitleColor(ui::Color::white());
    btnGet->setBackgroundColor(ui::Color(0.0, 0.48, 1.0, 1));
    btnGet->setFont(platform::graphics::Font::boldSystemFont(13));
    btnGet->accessibilityIdentifier = "btnGet";
    btnGet->setHidden(true);
    // The button belongs to the cell, so a strong capture in its handler would make the cell keep
    // itself alive.
    std::weak_ptr<StoreDefaultCollectionViewCell> weak =
        std::static_pointer_cast<StoreDefaultCollectionViewCell>(
            std::static_pointer_cast<ui::View>(shared_from_this()));
    btnGet->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnGetPressed();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(btnGet);
    progressView = ui::ProgressView::create();
    progressView->accessibilityIdentifier = "progressView";
    progressView->setHidden(true);
    content->addSubview(progressView);
    imageViewDownloaded = ui::ImageView::create(
        ImageEffects::vrn_imageWithName("downloaded", platform::foundation::Bundle::main()));
    imageViewDownloaded->accessibilityIdentifier = "imageViewDownloaded";
    imageViewDownloaded->setBackgroundColor(ui::Color(0.2, 0.75, 0.35, 1));
    imageViewDownloaded->setCornerRadius(12);
    imageViewDownloaded->setHidden(true);
    content->addSubview(imageViewDownloaded);
}

void StoreDefaultCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    imageViewBackground->setFrame(b);
    m_textScrim->setFrame(ui::Rect(0, b.height() - 54, b.width(), 54));
    m_indicator->setTransform(ui::AffineTransform::scale(0.6, 0.6));
    lblTitle->setFrame(ui::Rect(10, b.height() - 48, b.width() - 20, 20));
    lblSubTitle->setFrame(ui::Rect(10, b.height() - 27, b.width() - 20, 16));
    btnGet->setFrame(ui::Rect(b.width() - 62, 8, 54, 26));
    progressView->setFrame(ui::Rect(10, b.height() / 2, b.width() - 20, 4));
    imageViewDownloaded->setFrame(ui::Rect(b.width() - 32, 8, 24, 24));
    // Has to follow the frames, because the button's corner radius is half its height: 26 points
    // give 13, a full pill shape.
    adjustViews();
}

void StoreDefaultCollectionViewCell::adjustViews() {
    btnGet->setCornerRadius(btnGet->frame().height() / 2);
    applyStoreTextShadow(*lblTitle);
    applyStoreTextShadow(*lblSubTitle);
}

// Fills the cell for any kind of item: the picture depends on SPShopItem, the texts on the
// concrete type. It can run again without prepareForReuse in between, so button, spinner and label
// transforms are set anew each time.
void StoreDefaultCollectionViewCell::setShopItem(const vrnkit::VRObjectPtr& item) {
    // Stored before the fetch starts, since the fetch callback compares its URL with this item.
    m_item = item;
    // Shown for every item at first; updateCellAfterDownload hides it again for downloaded ones.
    btnGet->setHidden(false);
    m_indicator->setHidden(false);
    m_indicator->startAnimating();
    auto shopItem = std::dynamic_pointer_cast<SPShopItem>(item);
    if (shopItem) {
        const std::string thumb = shopItem->thumbImage;
        // A marked path is loaded locally by its last component, so "a/b/c.png" asks for "c.png"
        // and a path without a slash is used whole. The spinner stops at once, as there is nothing
        // to wait for.
        if (thumb.find(kLocalThumbMarker) != std::string::npos) {
            const auto slash = thumb.rfind('/');
            imageViewBackground->setImage(LocalImageLoader::shared().getThumimageFromLocalPath(
                slash == std::string::npos ? thumb : thumb.substr(slash + 1)));
            m_indicator->stopAnimating();
            m_indicator->setHidden(true);
        } else if (!thumb.empty()) {
            if (!thumbLoader) thumbLoader = AsynchImage::initWithLink(thumb);
            // Needed for a loader kept from an earlier call, which would otherwise still hold the
            // previous link.
            thumbLoader->setImageLink(thumb);
            std::weak_ptr<StoreDefaultCollectionViewCell> weak =
                std::static_pointer_cast<StoreDefaultCollectionViewCell>(
                    std::static_pointer_cast<ui::View>(shared_from_this()));
            thumbLoader->fetchInQueue(
                [weak](const platform::graphics::ImagePtr& image, const std::string& url) {
                    auto s = weak.lock();
                    // The cell may be gone by now; without an image the spinner simply keeps
                    // running.
                    if (!s || !image) return;
                    auto current = std::dynamic_pointer_cast<SPShopItem>(s->m_item);
                    // Drops a picture that arrives late. If the cell went from item A to item B
                    // during A's fetch, B's thumbImage differs from the URL and B's tile stays
                    // untouched.
                    if (!current || current->thumbImage != url) return;
                    s->m_indicator->stopAnimating();
                    s->m_indicator->setHidden(true);
                    s->imageViewBackground->setImage(image);
                });
        }
    }
    // Stays empty for a type not tried below, and the labels then keep their current text. Artwork
    // has its category in the title's place.
    std::optional<std::pair<std::string, std::string>> texts;
    if (auto p = std::dynamic_pointer_cast<SPLayout>(item))
        texts = {p->title, p->subtitle};
    else if (auto p = std::dynamic_pointer_cast<SPFilter>(item))
        texts = {p->title, p->subtitle};
    else if (auto p = std::dynamic_pointer_cast<SPFontPack>(item))
        texts = {p->title, p->subtitle};
    else if (auto p = std::dynamic_pointer_cast<SPArtwork>(item))
        texts = {p->category, p->subtitle};
    if (texts) {
        lblTitle->setText(texts->first);
        lblSubTitle->setText(texts->second);
        accessibilityIdentifier = texts->first;
    }
    lblSubTitle->setHidden(lblSubTitle->text().empty());
    // Without a title the subtitle moves up into the title's line. Once layoutSubviews has placed
    // them, their tops are 48 and 27 points above the bottom edge, so the shift is -21.
    if (lblTitle->text().empty())
        lblSubTitle->setTransform(
            ui::AffineTransform::translation(0, lblTitle->frame().y() - lblSubTitle->frame().y()));
    else
        lblSubTitle->setTransform(ui::AffineTransform::identity());
    lblTitle->setTransform(ui::AffineTransform::identity());
}

// Mark and get button exclude each other: exactly one of them is visible afterwards.
void StoreDefaultCollectionViewCell::updateCellAfterDownload() {
    btnGet->setTitle(kGetTitle);
    auto item = std::dynamic_pointer_cast<SPShopItem>(m_item);
    // An item that is no SPShopItem or has no content ID offers nothing to fetch, so it counts as
    // downloaded.
    const bool downloaded = !item || item->content.empty() || item->isItemDownloaded();
    imageViewDownloaded->setHidden(!downloaded);
    btnGet->setHidden(downloaded);
}

// Besides toggling visibility it moves the bar in the view stack: to the front when shown, so the
// picture cannot cover it, and to the very back when hidden.
void StoreDefaultCollectionViewCell::showPrgressView(bool show) {
    progressView->setHidden(!show);
    if (show) {
        // Reset without animation, so a recycled bar does not slide back from the previous
        // download's value.
        progressView->setProgress(0, false);
        contentView()->bringSubviewToFront(progressView);
    } else {
        contentView()->insertSubview(progressView, 0);
    }
}

void StoreDefaultCollectionViewCell::btnGetPressed() {
    if (auto d = delegate.lock()) d->getNowPressedForItem(m_item);
}

void StoreDefaultCollectionViewCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    // The strong capture keeps the cell alive until the animation block has run.
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(0.2, [self, highlighted] {
        self->setTransform(highlighted ? ui::AffineTransform::scale(0.9, 0.9)
                                       : ui::AffineTransform::identity());
    });
}

// Progress bar and downloaded mark are not reset here; the grid sets both when the cell is about
// to be displayed.
void StoreDefaultCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    imageViewBackground->setImage(nullptr);
    lblTitle->setText("");
    lblSubTitle->setText("");
    btnGet->setHidden(true);
    // Makes the next setShopItem create a loader of its own; a result still on its way is stopped
    // by the URL comparison there.
    thumbLoader.reset();
    m_indicator->stopAnimating();
    m_indicator->setHidden(true);
}

} // namespace tintora
