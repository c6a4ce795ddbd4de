/*
 * Builds a table row once in didCreate, then places its parts by hand in layoutSubviews from the
 * row's size, the side margins and titleWraps. The static helpers turn a rating count and an
 * average rating into the text and image name that whoever fills the row puts in the labels and
 * the star view. Because frames are computed only during layout, a change of title font or
 * titleWraps needs a new layout pass to show.
 */
#include "engagement/MoreAppsTableViewCell.h"

#include "platform/ui/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

std::string MoreAppsTableViewCell::subtitleForRatingCount(long count) {
    char text[64];
    // There is no unit above K, so 2500000 reads "2500.0K Ratings".
    if (count / 1000.0 > 1)
        std::snprintf(text, sizeof text, "%.1fK Ratings", count / 1000.0);
    else
        std::snprintf(text, sizeof text, count == 1 ? "%ld Rating" : "%ld Ratings", count);
    return text;
}

std::optional<std::string> MoreAppsTableViewCell::ratingImageName(double averageRating) {
    // Every row shows stars: a rating without a number (none yet) shows empty ones.
    const double rating = std::isfinite(averageRating) ? std::clamp(averageRating, 0.0, 5.0) : 0.0;
    // Doubling, flooring and halving gives the half step below: 4.74 becomes 9.48, then 9, then
    // 4.5, hence "rating_4.5".
    const double halves = std::floor(rating * 2) / 2;
    char name[32];
    std::snprintf(name, sizeof name, "rating_%.1f", halves);
    return std::string(name);
}

void MoreAppsTableViewCell::didCreate() {
    ui::TableViewCell::didCreate();
    imgViewThumbnail = ui::ImageView::create(nullptr);
    imgViewThumbnail->setCornerRadius(14);
    imgViewThumbnail->setClipsToBounds(true);
    imgViewThumbnail->setBorderWidth(1);
    imgViewThumbnail->setBorderColor(Color(0, 0, 0, 0.1));
    imgViewThumbnail->accessibilityIdentifier = "imgViewThumbnail";
    imgRating = ui::ImageView::create(nullptr);
    imgRating->contentMode = ui::ContentMode::ScaleAspectFit;
    imgRating->accessibilityIdentifier = "imgRating";
    lblTitle = ui::Label::create();
    lblTitle->setFont(Font::boldSystemFont(17));
    lblSubTitle = ui::Label::create();
    lblSubTitle->setFont(Font::systemFont(13));
    lblSubTitle->setTextColor(Color::fromBytes(0x8E, 0x8E, 0x93));
    lblRateNo = ui::Label::create();
    lblRateNo->setFont(Font::systemFont(13));
    lblRateNo->setTextColor(Color::fromBytes(0x8E, 0x8E, 0x93));
    btnGet = ui::Button::create(ui::ButtonType::Custom);
    btnGet->setTitle("GET");
    btnGet->setFont(Font::boldSystemFont(15));
    btnGet->setTitleColor(Color::fromBytes(0x00, 0x7A, 0xFF));
    btnGet->setBackgroundColor(Color::fromBytes(0xEF, 0xEF, 0xF4));
    btnGet->setClipsToBounds(true);
    btnGet->accessibilityIdentifier = "btngetpressed";
    viewDivider = ui::View::create();
    viewDivider->setBackgroundColor(Color::fromBytes(0xE5, 0xE5, 0xEA));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{imgViewThumbnail, lblTitle, lblSubTitle,
                                                                   imgRating, lblRateNo, btnGet, viewDivider})
        contentView()->addSubview(v);
    // On an iPad the three side margins go from 20 to 40, before layoutSubviews first reads them.
    if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
        leftConstraint = rightConstraintContent = rightConstraintButton = 40;
}

void MoreAppsTableViewCell::setButtonTitleForInstalledApp(bool installed) {
    btnGet->setTitle(installed ? "OPEN" : "GET");
}

void MoreAppsTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    const double icon = 64;
    imgViewThumbnail->setFrame(Rect{leftConstraint, (h - icon) / 2, icon, icon});
    const double x = leftConstraint + icon + 14;
    const double buttonW = 76, buttonH = 30;
    btnGet->setFrame(Rect{w - rightConstraintButton - buttonW, (h - buttonH) / 2, buttonW, buttonH});
    btnGet->setCornerRadius(buttonH / 2);
    // In a row 375 wide with margins of 20, the text starts at 98 and the button at 279, which
    // leaves 173. The lower bound keeps a very narrow row from giving a negative width.
    const double textW = std::max(0.0, btnGet->frame().origin.x - 8 - x);
    // The title follows the preferred text size and wraps; the block of title, subtitle and
    // rating stays centred in the row (which grows with the larger sizes).
    const double lineGap = 2, ratingGap = 4, lineH = 18;
    // What is left after 4 points above and below and the 42 of the fixed lines: a row 100 high
    // leaves 50.
    const double titleRoom = std::max(lineH, h - 8 - (lineGap + lineH + ratingGap + lineH));
    // Only the larger sizes wrap, onto as many whole lines as the row holds, the last one cut
    // short with an ellipsis; the others keep one line.
    const double lineHeight = std::ceil(lblTitle->font().lineHeight());
    // The cast drops a partial line: 50 of room and lines of 20 give 2. The inner bound avoids
    // dividing by zero, the outer one keeps a line even when the font is taller than the room.
    const int titleLines =
        titleWraps ? std::max(1, static_cast<int>(titleRoom / std::max(1.0, lineHeight))) : 1;
    lblTitle->setNumberOfLines(titleLines);
    // The line count is set before measuring, since sizeThatFits depends on it. Using the measured
    // height keeps a short title from reserving lines it doesn't fill, which would push the block
    // off centre.
    const double titleH =
        titleLines == 1 ? std::min(titleRoom, lineHeight)
                        : std::min(titleRoom, std::ceil(lblTitle->sizeThatFits({textW, titleRoom}).height));
    // A 21 point title in a row of 100 makes a block of 63, so it starts at 18.5.
    const double top = std::max(4.0, (h - (titleH + lineGap + lineH + ratingGap + lineH)) / 2);
    lblTitle->setFrame(Rect{x, top, textW, titleH});
    const double subtitleY = top + titleH + lineGap;
    lblSubTitle->setFrame(Rect{x, subtitleY, textW, lineH});
    const double ratingY = subtitleY + lineH + ratingGap;
    imgRating->setFrame(Rect{x, ratingY + 2, 70, 14});
    lblRateNo->setFrame(Rect{x + 76, ratingY, 40, lineH});
    viewDivider->setFrame(Rect{x, h - 1, w - x - rightConstraintContent, 1});
}

} // namespace tintora
