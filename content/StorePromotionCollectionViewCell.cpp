/*
 * Shows one promotion card: a picture over a spinner, two lines of text and an action button.
 * didCreate builds the subviews once, layoutSubviews places them, setPromotion fills them and
 * starts the picture fetch, and prepareForReuse empties them before the next card. The picture may
 * arrive after the cell has moved on, so m_promotion decides whether it still belongs here. Button
 * presses leave through the weak delegate.
 */
#include "content/StorePromotionCollectionViewCell.h"

#include "platform/graphics/Font.h"

namespace tintora {

namespace ui = platform::ui;

namespace {

// The shadow keeps the text readable over a picture of any brightness, as the text colours come
// from the card.
void applyPromotionTextShadow(ui::Label& label) {
    label.shadow.color = ui::Color::black();
    label.shadow.offset = ui::Size{0.5, 1};
    label.shadow.radius = 4;
    label.shadow.opacity = 0.6;
}

} // namespace

void StorePromotionCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    setCornerRadius(10);
    setClipsToBounds(true);
    setBackgroundColor(ui::Color(0.83, 0.83, 0.83, 1));
    auto content = contentView();
    m_indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    m_indicator->color = ui::Color(0, 0, 0, 0.2);
    m_indicator->tag = 10001;
    m_indicator->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    m_indicator->setHidden(true);
    // The spinner sits at the bottom of the stack, so the picture covers it once set.
    content->insertSubview(m_indicator, 0);
    imageViewBackground = ui::ImageView::create();
    imageViewBackground->contentMode = ui::ContentMode::ScaleAspectFill;
    imageViewBackground->setClipsToBounds(true);
    content->addSubview(imageViewBackground);
    lblTitle = ui::Label::create("");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(20));
    content->addSubview(lblTitle);
    lblSubTitle = ui::Label::create("");
    lblSubTitle->setFont(platform::graphics::Font::systemFont(14));
    content->addSubview(lblSubTitle);
    btnGet = ui::Button::create(ui::ButtonType::Custom);
    btnGet->setFont(platform::graphics::Font::boldSystemFont(14));
    btnGet->setHidden(true);
    btnGet->accessibilityIdentifier = "btnGetPromotion";
    // The cell owns the button and the button owns this handler, so a strong capture would form a
    // cycle and the cell would never be freed.
    std::weak_ptr<StorePromotionCollectionViewCell> weak =
        std::static_pointer_cast<StorePromotionCollectionViewCell>(
            std::static_pointer_cast<ui::View>(shared_from_this()));
    btnGet->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnGetPressed();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(btnGet);
}

void StorePromotionCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    m_indicator->setFrame(b);
    m_indicator->setTransform(ui::AffineTransform::scale(0.6, 0.6));
    imageViewBackground->setFrame(b);
    lblTitle->setFrame(ui::Rect(16, 16, b.width() - 32, 26));
    lblSubTitle->setFrame(ui::Rect(16, 44, b.width() - 32, 20));
    // The 48 is the button's height of 32 plus a margin of 16: in a cell 200 high it spans 152 to
    // 184. Half its height as corner radius, 16, gives round ends.
    btnGet->setFrame(ui::Rect(16, b.height() - 48, 90, 32));
    btnGet->setCornerRadius(btnGet->frame().height() / 2);
    applyPromotionTextShadow(*lblTitle);
    applyPromotionTextShadow(*lblSubTitle);
}

void StorePromotionCollectionViewCell::setPromotion(const std::shared_ptr<Promotion>& promotion) {
    // Stored before the fetch starts, because the fetch callback compares against it, even if it
    // is called at once.
    m_promotion = promotion;
    if (!promotion) return;
    btnGet->setHidden(promotion->actionLink.empty());
    m_indicator->setHidden(false);
    m_indicator->startAnimating();
    std::weak_ptr<StorePromotionCollectionViewCell> weak =
        std::static_pointer_cast<StorePromotionCollectionViewCell>(
            std::static_pointer_cast<ui::View>(shared_from_this()));
    // Held weakly, so a pending fetch callback does not itself keep the card alive.
    std::weak_ptr<Promotion> card = promotion;
    promotion->asynchFetch([weak, card](const platform::graphics::ImagePtr& image) {
        auto s = weak.lock();
        // If the cell was given card B while A's picture was loading, A's answer no longer matches
        // m_promotion and is dropped, so B never shows A's picture.
        if (!s || !image || s->m_promotion != card.lock()) return;
        s->m_indicator->stopAnimating();
        s->m_indicator->setHidden(true);
        s->imageViewBackground->setImage(image);
    });
    lblTitle->setText(promotion->title);
    lblTitle->setTextColor(promotion->getTitleColor());
    lblSubTitle->setText(promotion->subtitle);
    lblSubTitle->setTextColor(promotion->getSubtitleColor());
    btnGet->setBackgroundColor(promotion->getActionButtonBGColor());
    btnGet->setTitleColor(promotion->getActionTitleColor());
    btnGet->setTitle(promotion->actionTitle);
    accessibilityIdentifier = promotion->title;
}

void StorePromotionCollectionViewCell::btnGetPressed() {
    // With no delegate left, the press does nothing.
    if (auto d = delegate.lock()) d->getNowPressedForItem(m_promotion);
}

void StorePromotionCollectionViewCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    // The animation block holds the cell strongly, so the cell outlives the block that changes it.
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(0.2, [self, highlighted] {
        self->setTransform(highlighted ? ui::AffineTransform::scale(0.9, 0.9)
                                       : ui::AffineTransform::identity());
    });
}

void StorePromotionCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    // Without this, the previous card's picture would stay visible while the next one loads.
    imageViewBackground->setImage(nullptr);
    lblTitle->setText("");
    lblSubTitle->setText("");
    btnGet->setHidden(true);
    m_indicator->stopAnimating();
    m_indicator->setHidden(true);
}

} // namespace tintora
