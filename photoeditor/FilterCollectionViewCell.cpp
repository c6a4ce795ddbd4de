/*
 * Builds the views of one preview cell and guards it against late results. Setting the cell up and
 * preparing it for reuse both advance m_serial, so work started earlier no longer matches in
 * standsFor. Loads are started by the strip under the name from loadGroup, which lets the cell
 * cancel them itself.
 */
#include "photoeditor/FilterCollectionViewCell.h"

#include "platform/foundation/Bundle.h"
#include "platform/net/WebImageManager.h"
#include "ui/ImageEffects.h"

#include <cstdio>

namespace tintora {

namespace ui = platform::ui;

void FilterCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    imgView = ui::ImageView::create();
    imgView->contentMode = ui::ContentMode::ScaleAspectFill;
    imgView->setFrame(contentView()->bounds());
    imgView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    imgView->setBorderColor(ui::Color::white());
    contentView()->addSubview(imgView);
    filterImage = ui::ImageView::create();
    filterImage->setHidden(true);
    contentView()->addSubview(filterImage);
    // Called by hand because the views are built in code; it comes last so that the spinner lies
    // above the preview.
    awakeFromNib();
}

void FilterCollectionViewCell::awakeFromNib() {
    activityIndicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    activityIndicator->tintColor = ui::Color::white(1, 0.5);
    activityIndicator->setFrame(contentView()->bounds());
    activityIndicator->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    activityIndicator->setHidden(true);
    contentView()->addSubview(activityIndicator);
}

void FilterCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    imgView->setCornerRadius(3);
    imgView->setClipsToBounds(true);
    // The scale is set as an absolute value, so repeated layout passes do not shrink the spinner
    // further.
    activityIndicator->setTransform(ui::AffineTransform::scale(0.6, 0.6));
}

void FilterCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    platform::net::WebImageManager::shared().cancelGroup(loadGroup());
    ++m_serial; // a preview still on its way is for the previous set-up
    imgView->setImage(
        ImageEffects::vrn_imageWithName("overlay_placeholder", platform::foundation::Bundle::main()));
    hideActivityIndicator();
}

void FilterCollectionViewCell::showActivityIndicator() {
    activityIndicator->setHidden(false);
    activityIndicator->startAnimating();
}

void FilterCollectionViewCell::hideActivityIndicator() {
    activityIndicator->stopAnimating();
    activityIndicator->setHidden(true);
}

// Counts up even when category and filter are unchanged, so two set-ups for the same filter can
// still be told apart.
std::uint64_t FilterCollectionViewCell::setUpFor(std::int64_t category, std::int64_t filter) {
    m_category = category;
    m_filter = filter;
    return ++m_serial;
}

// The cell's address makes the name unique among living cells and constant for the cell's
// lifetime, so loading and cancelling refer to the same group.
std::string FilterCollectionViewCell::loadGroup() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "FilterCell-%p", static_cast<const void*>(this));
    return buffer;
}

} // namespace tintora
