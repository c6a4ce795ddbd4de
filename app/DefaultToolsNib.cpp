#include "app/DefaultToolsNib.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Font;

namespace {
constexpr double kMargin = 24;
constexpr double kGap = 12;
constexpr double kShadowRoom = 8;
} // namespace

Color DefaultToolsNib::defaultToolBorderColor() {
    return Color(0.89, 0.89, 0.92, 1);
}
Color DefaultToolsNib::shadowColor() {
    return Color(0, 0, 0, 0.08);
}

std::shared_ptr<HighlightableUIVIew> DefaultToolsNib::makeTile(const std::string& identifier,
                                                               const std::string& title,
                                                               const std::string& subtitle,
                                                               const Color& color) {
    auto tile = HighlightableUIVIew::create();
    tile->setBackgroundColor(color);
    tile->accessibilityIdentifier = identifier;
    auto titleLabel = Label::create(title);
    titleLabel->setFont(Font::boldSystemFont(18));
    titleLabel->setTextColor(Color::white());
    titleLabel->setNumberOfLines(2);
    titleLabel->userInteractionEnabled = false;
    titleLabel->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    auto subtitleLabel = Label::create(subtitle);
    subtitleLabel->setFont(Font::systemFont(12));
    subtitleLabel->setTextColor(Color(1, 1, 1, 0.85));
    subtitleLabel->userInteractionEnabled = false;
    subtitleLabel->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    tile->addSubview(titleLabel);
    tile->addSubview(subtitleLabel);
    return tile;
}

void DefaultToolsNib::didCreate() {
    View::didCreate();
    // The panel's content view, laid over the panel's bounds.
    auto content = View::create(bounds());
    content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tintoraGrid =
        makeTile("tintoraGrid", "Selective Color", "Paint colour back into grey", Color(0.93, 0.33, 0.42, 1));
    photoEditGrid =
        makeTile("photoEditGrid", "Photo Editor", "Filters and adjustments", Color(0.27, 0.53, 0.93, 1));
    collageGrid = makeTile("collageGrid", "Collage", "Many photos, one frame", Color(0.97, 0.66, 0.22, 1));
    content->addSubview(tintoraGrid);
    content->addSubview(photoEditGrid);
    content->addSubview(collageGrid);
    addSubview(content);
    content->setFrame(bounds());
    styleTiles();
}

void DefaultToolsNib::styleTiles() {
    const double w = bounds().width(), h = bounds().height();
    const double inner = std::max(0.0, w - 2 * kMargin);
    const double tileH = std::max(0.0, h - kShadowRoom);
    const double leftW = std::max(0.0, (inner - kGap) / 2);
    const double rightH = std::max(0.0, (tileH - kGap) / 2);
    tintoraGrid->setFrame(Rect(kMargin, 0, leftW, tileH));
    photoEditGrid->setFrame(Rect(kMargin + leftW + kGap, 0, leftW, rightH));
    collageGrid->setFrame(Rect(kMargin + leftW + kGap, rightH + kGap, leftW, rightH));

    auto self = std::dynamic_pointer_cast<HighlightableUIViewDelegate>(
        std::static_pointer_cast<View>(shared_from_this()));
    for (const auto& tile : {tintoraGrid, photoEditGrid, collageGrid}) {
        tile->setBorderColor(defaultToolBorderColor());
        tile->setBorderWidth(1);
        tile->setCornerRadius(w * kTileRadiusPerWidth);
        tile->shadow.color = shadowColor();
        tile->shadow.offset = Size{0, 4};
        tile->shadow.opacity = 1;
        tile->shadow.radius = 10;
        tile->delegate = self;
        tile->exclusiveTouch = true;
        // The labels sit at the tile's lower left.
        const Rect tb = tile->bounds();
        const auto& subs = tile->subviews();
        if (subs.size() >= 2) {
            subs[0]->setFrame(Rect(14, std::max(0.0, tb.height() - 62), std::max(0.0, tb.width() - 28), 44));
            subs[1]->setFrame(Rect(14, std::max(0.0, tb.height() - 24), std::max(0.0, tb.width() - 28), 16));
        }
    }
}

void DefaultToolsNib::tintoraBtnPressed() {
    if (auto d = delegate()) d->openTintora();
}

void DefaultToolsNib::photoEditBtnPressed() {
    if (auto d = delegate()) d->openPhotoEdit();
}

void DefaultToolsNib::collageBtnPressed() {
    if (auto d = delegate()) d->openCollage();
}

void DefaultToolsNib::highlightableViewDidTap(HighlightableUIVIew& view) {
    if (&view == tintoraGrid.get()) {
        tintoraBtnPressed();
    } else if (&view == photoEditGrid.get()) {
        photoEditBtnPressed();
    } else if (&view == collageGrid.get()) {
        collageBtnPressed();
    }
}

} // namespace tintora
