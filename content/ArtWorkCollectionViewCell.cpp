/*
 * Stacks a spinner, a picture and a hidden label in the cell's content view, in that order, so the
 * picture is drawn over the spinner. didCreate has to run before everything else here, because
 * layout, reuse and the indicator methods use those views without a null check. The spinner's
 * hidden flag is the whole loading state: showing, hiding and querying all go through it.
 */
#include "content/ArtWorkCollectionViewCell.h"

namespace tintora {

namespace ui = platform::ui;

void ArtWorkCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    auto content = contentView();
    m_indicator = VRLoadingAnimationView::initWithFrame(content->bounds(), 8, {ui::Color::white(1, 0.5)},
                                                        ui::Size{40, 40});
    m_indicator->tag = kIndicatorTag;
    m_indicator->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    m_indicator->setHidden(true);
    content->addSubview(m_indicator);
    imgView = ui::ImageView::create();
    imgView->contentMode = ui::ContentMode::ScaleAspectFit;
    imgView->accessibilityIdentifier = "imgView";
    content->addSubview(imgView);
    lblIndex = ui::Label::create("");
    lblIndex->setHidden(true);
    content->addSubview(lblIndex);
}

void ArtWorkCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    imgView->setFrame(contentView()->bounds());
    m_indicator->setFrame(contentView()->bounds());
    m_indicator->setTransform(ui::AffineTransform::scale(0.6, 0.6));
}

void ArtWorkCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    // Without this a recycled cell would show the previous artwork until its new picture is set.
    imgView->setImage(nullptr);
    hideActivityIndicator();
}

void ArtWorkCollectionViewCell::showActivityIndicator() {
    m_indicator->setHidden(false);
    // Runs on each call, also when the spinner is already visible.
    m_indicator->setupAnimation();
}

void ArtWorkCollectionViewCell::hideActivityIndicator() {
    m_indicator->setHidden(true);
}

bool ArtWorkCollectionViewCell::isShowingActivityIndicator() const {
    return !m_indicator->isHidden();
}

} // namespace tintora
