#include "engagement/VRNMoreAppsVCCVCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextDrawing.h"
#include "ui/ButtonColor.h"
#include "ui/VRNColor.h"
#include "ui/ViewEffects.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

namespace {
constexpr double kThumbInset = 12;
constexpr double kGetWidth = 72, kGetHeight = 30;
constexpr double kTitleHeight = 20, kRatingHeight = 14, kRatingGap = 3, kTextMargin = 4;
} // namespace

void VRNMoreAppsVCCVCell::didCreate() {
    VRNMoreAppsCVCell::didCreate();
    lblTitle->setTextColor(Color::fromBytes(0x1E, 0x1E, 0x1E));
    lblSubTitle = ui::Label::create();
    lblSubTitle->setTextColor(Color::fromBytes(0x6E, 0x6E, 0x73));
    lblSubTitle->accessibilityIdentifier = "lblSubTitle";
    lblRatings = ui::Label::create();
    lblRatings->setHidden(true);
    lblRateNo = ui::Label::create();
    lblRateNo->setFont(Font::systemFont(12));
    lblRateNo->setTextColor(Color::fromBytes(0x6E, 0x6E, 0x73));
    lblRateNo->accessibilityIdentifier = "lblRateNo";
    btnGet = ui::Button::create(ui::ButtonType::Custom);
    btnGet->setTitle("Get");
    btnGet->setFont(Font::boldSystemFont(14));
    btnGet->accessibilityIdentifier = "btngetpressed";
    viewDivider = ui::View::create();
    viewDivider->setBackgroundColor(Color::fromBytes(0xE5, 0xE5, 0xEA));
    viewDivider->accessibilityIdentifier = "viewDivider";
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{lblSubTitle, lblRatings, lblRateNo, btnGet, viewDivider})
        viewParent->addSubview(v);
    // Where the card puts them before adjustViews fits them to the row.
    imgViewThumbnail->setFrame(Rect{kThumbInset, kThumbInset, 64, 64});
}

void VRNMoreAppsVCCVCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // The icon: a square flush with the left edge, as adjustViews makes it, so that every row
    // shows it in the same place whichever of the two ran last.
    const double side = std::max(0.0, std::min(h - 2 * kThumbInset, 64.0));
    imgViewThumbnail->setFrame(Rect{0, (h - side) / 2, side, side});
    const double x = side + 14;
    btnGet->setFrame(Rect{w - 12 - kGetWidth, (h - kGetHeight) / 2, kGetWidth, kGetHeight});
    if (m_gradient) m_gradient->setFrame(btnGet->bounds());
    const double textW = std::max(0.0, btnGet->frame().origin.x - 8 - x);
    // The name shrinks a little rather than lose its end; the description takes two lines,
    // one in a row too short for two; the stars keep clear of the divider.
    const double line = lblSubTitle->font().lineHeight();
    const double room = h - 2 * kTextMargin - kTitleHeight - kRatingGap - kRatingHeight;
    const int fit = std::clamp(static_cast<int>(std::floor(room / line)), 1, 3);
    const double wants = ui::TextDrawing::measure(lblSubTitle->text(), lblSubTitle->font(), textW).height;
    const int lines = std::clamp(static_cast<int>(std::ceil(wants / line - 0.01)), 1, fit);
    lblSubTitle->setNumberOfLines(lines);
    // A row with no room for the whole description shrinks its letters before it cuts it.
    lblSubTitle->adjustsFontSizeToFitWidth = lines == 1;
    lblSubTitle->minimumScaleFactor = 0.7;
    const double subtitle = std::ceil(lines * line);
    const double block = kTitleHeight + subtitle + kRatingGap + kRatingHeight;
    const double top = std::max(0.0, (h - block) / 2);
    lblTitle->setFrame(Rect{x, top, textW, kTitleHeight});
    lblSubTitle->setFrame(Rect{x, top + kTitleHeight, textW, subtitle});
    const double ratingY = top + kTitleHeight + subtitle + kRatingGap;
    imgRating->setFrame(Rect{x, ratingY, 70, kRatingHeight});
    lblRateNo->setFrame(Rect{x + 76, ratingY - 2, 40, kRatingHeight + 4});
    viewDivider->setFrame(Rect{x, h - 1, w - x, 1});
}

void VRNMoreAppsVCCVCell::adjustViews() {
    // The icon: a square as high as it stands, flush with the left edge, rounded.
    const Rect thumb = imgViewThumbnail->frame();
    const double side = thumb.size.height;
    const double centreY = thumb.origin.y + thumb.size.height / 2;
    imgViewThumbnail->setFrame(Rect{0, centreY - side / 2, side, side});
    ViewEffects::setSize(*imgViewThumbnail, {side, side});
    imgViewThumbnail->setCornerRadius(15);
    imgViewThumbnail->setClipsToBounds(true);
    lblTitle->setFont(Font::boldSystemFont(16));
    lblTitle->adjustsFontSizeToFitWidth = true;
    lblTitle->minimumScaleFactor = 0.75;
    lblSubTitle->setFont(Font::systemFont(13));
    // Two lines of description where the row has room for them (its layout decides).
    setNeedsLayout();
    btnGet->setCornerRadius(4);
    if (!m_gradient)
        m_gradient = ButtonColor::vrn_setGradientColor(*btnGet, VRNColor::colorWithHexaValue("EC008C", 1),
                                                       VRNColor::colorWithHexaValue("FC6767", 1), false);
    btnGet->setTitleColor(Color::white());
    btnGet->setClipsToBounds(true);
}

void VRNMoreAppsVCCVCell::setButtonTitleForInstalledApp(bool installed) {
    btnGet->setTitle(installed ? "Open" : "Get");
}

} // namespace tintora
