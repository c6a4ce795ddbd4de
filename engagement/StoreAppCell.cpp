/*
 * Shows one store app in a table row and loads its icon asynchronously. didCreate builds the
 * subviews once, setApp fills them for an app, and prepareForReuse clears what could leak into the
 * next row. The remembered icon URL links these steps: a finished download is shown only if it
 * still matches.
 */
#include "engagement/StoreAppCell.h"

#include "platform/net/WebImageManager.h"

#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

void StoreAppCell::didCreate() {
    ui::TableViewCell::didCreate();
    imgIcon = ui::ImageView::create(nullptr);
    imgIcon->setCornerRadius(14);
    imgIcon->setClipsToBounds(true);
    imgIcon->setBackgroundColor(Color::fromBytes(0xE5, 0xE5, 0xEA));
    lblName = ui::Label::create();
    lblName->setFont(Font::boldSystemFont(16));
    lblName->setTextColor(Color::white());
    lblRating = ui::Label::create();
    lblRating->setFont(Font::systemFont(13));
    lblRating->setTextColor(Color::white(0.7));
    btnGet = ui::Button::create(ui::ButtonType::Custom);
    btnGet->setTitle("GET");
    btnGet->setFont(Font::boldSystemFont(14));
    btnGet->setTitleColor(Color::white());
    btnGet->setBackgroundColor(Color::fromBytes(0xEC, 0x00, 0x8C));
    btnGet->setCornerRadius(14);
    btnGet->accessibilityIdentifier = "btnGet";
    // The cell owns the button and the button owns this closure, so a strong capture would keep
    // the cell alive forever.
    std::weak_ptr<ui::View> weak = weak_from_this();
    btnGet->addTarget(
        [weak](ui::Control&) {
            auto self = std::static_pointer_cast<StoreAppCell>(weak.lock());
            if (self && self->onAccessoryButton) self->onAccessoryButton();
        },
        ui::ControlEventTouchUpInside);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{imgIcon, lblName, lblRating, btnGet})
        contentView()->addSubview(v);
}

void StoreAppCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // In a 100-point row the icon is 60 and text starts at x 88; rows under 76 points shrink the
    // icon to keep 8 points above and below. The 96 taken from the text width is the 16-point
    // margin, the 70-point button and a 10-point gap.
    const double icon = std::min(60.0, h - 16);
    imgIcon->setFrame(Rect{16, (h - icon) / 2, icon, icon});
    const double textX = 16 + icon + 12;
    lblName->setFrame(Rect{textX, h / 2 - 22, w - textX - 96, 22});
    lblRating->setFrame(Rect{textX, h / 2 + 2, w - textX - 96, 18});
    btnGet->setFrame(Rect{w - 16 - 70, (h - 28) / 2, 70, 28});
}

void StoreAppCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    imgIcon->setImage(nullptr);
    // Clearing the URL makes a download still under way fail its comparison, so it cannot fill the
    // emptied icon.
    m_iconURL.clear();
    onAccessoryButton = nullptr;
}

void StoreAppCell::setApp(const StoreAppRecord& app) {
    accessibilityIdentifier = app.name;
    lblName->setText(app.name);
    char rating[64];
    std::snprintf(rating, sizeof rating, "%.1f \u2605 (%ld)", app.averageUserRating, app.userRatingCount);
    lblRating->setText(rating);
    // Stored before the empty check, so that an app without an icon also turns away the previous
    // app's late image.
    m_iconURL = app.iconURL;
    if (m_iconURL.empty()) return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    const std::string url = m_iconURL;
    platform::net::WebImageManager::shared().loadImageWithURL(
        url, 0,
        [weak, url](const platform::graphics::ImagePtr& image, const std::string&, const std::string&) {
            auto self = std::static_pointer_cast<StoreAppCell>(weak.lock());
            // A reused cell shows another app by now.
            if (self && image && self->m_iconURL == url) self->imgIcon->setImage(image);
        });
}

} // namespace tintora
