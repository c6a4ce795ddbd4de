/*
 * Builds the landing panel's three tool tiles, places them and turns taps into calls on the
 * panel's delegate. didCreate makes the tiles and styleTiles gives them frames and looks, then
 * runs again at each updatePanelLayout. The two sides share a fixed subview order inside a tile.
 * Taps come back through highlightableViewDidTap, which passes them to the press methods.
 */
#include "app/DefaultToolsNib.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ImageEffects.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::foundation::Bundle;
using platform::graphics::Font;

namespace {
constexpr double kMargin = 24;
constexpr double kGap = 12;
// Height kept free under the tiles, because their shadow is shifted 4 points down and spreads
// beyond their lower edge.
constexpr double kShadowRoom = 8;
} // namespace

Color DefaultToolsNib::defaultToolBorderColor() {
    return Color(0.89, 0.89, 0.92, 1);
}
Color DefaultToolsNib::shadowColor() {
    return Color(0, 0, 0, 0.08);
}

// Sets colours, fonts and content only. The tile and its subviews get their frames in styleTiles,
// once the panel's size is known.
std::shared_ptr<HighlightableUIVIew>
DefaultToolsNib::makeTile(const std::string& identifier, const std::string& title,
                          const std::string& subtitle, const std::string& imageName, const Color& color) {
    auto tile = HighlightableUIVIew::create();
    tile->setBackgroundColor(color);
    tile->accessibilityIdentifier = identifier;
    // The tool's picture fills the tile; a dark fade at the bottom keeps the words readable.
    auto picture = ImageView::create(ImageEffects::vrn_imageWithName(imageName, Bundle::main()));
    picture->contentMode = ContentMode::ScaleAspectFill;
    picture->setClipsToBounds(true);
    // The picture, the fade and both labels take no touches, so a press anywhere on them belongs
    // to the tile.
    picture->userInteractionEnabled = false;
    picture->accessibilityIdentifier = imageName;
    auto scrim = View::create();
    scrim->userInteractionEnabled = false;
    scrim->setClipsToBounds(true);
    // Runs straight down the middle, from clear at the top to 70% black at the bottom.
    scrim->gradient =
        GradientLayer{{Color(0, 0, 0, 0), Color(0, 0, 0, 0.7)}, {0, 1}, {0.5, 0}, {0.5, 1}, Rect()};
    auto titleLabel = Label::create(title);
    titleLabel->setFont(Font::boldSystemFont(18));
    titleLabel->setTextColor(Color::white());
    titleLabel->setNumberOfLines(2);
    titleLabel->userInteractionEnabled = false;
    auto subtitleLabel = Label::create(subtitle);
    subtitleLabel->setFont(Font::systemFont(12));
    subtitleLabel->setTextColor(Color(1, 1, 1, 0.9));
    // Room for two lines: the subtitle wraps on a narrow tile instead of being cut.
    subtitleLabel->setNumberOfLines(2);
    subtitleLabel->userInteractionEnabled = false;
    // styleTiles finds these by index: 0 picture, 1 fade, 2 title, 3 subtitle. The order also sets
    // the drawing, with the fade over the picture and the words over the fade. Change both places
    // together.
    tile->addSubview(picture);
    tile->addSubview(scrim);
    tile->addSubview(titleLabel);
    tile->addSubview(subtitleLabel);
    return tile;
}

// didCreate reads the names by position, so a new order here would put pictures on the wrong
// tiles.
std::vector<std::string> DefaultToolsNib::pictureNames() {
    return {"home_selective_color", "home_photo_editor", "home_collage"};
}

void DefaultToolsNib::didCreate() {
    View::didCreate();
    // The panel's content view, laid over the panel's bounds.
    auto content = View::create(bounds());
    content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    const auto pictures = pictureNames();
    tintoraGrid = makeTile("tintoraGrid", "Selective Color", "Paint colour back into grey", pictures[0],
                           Color(0.93, 0.33, 0.42, 1));
    photoEditGrid = makeTile("photoEditGrid", "Photo Editor", "Filters and adjustments", pictures[1],
                             Color(0.27, 0.53, 0.93, 1));
    collageGrid =
        makeTile("collageGrid", "Collage", "Many photos, one frame", pictures[2], Color(0.97, 0.66, 0.22, 1));
    content->addSubview(tintoraGrid);
    content->addSubview(photoEditGrid);
    content->addSubview(collageGrid);
    addSubview(content);
    content->setFrame(bounds());
    // Comes last because styleTiles needs all three tiles to exist; updatePanelLayout has to wait
    // for this method for the same reason.
    styleTiles();
}

// One tall tile on the left, two stacked on the right. In a 327 by 214 panel, inner is 279, tileH
// 206, leftW 133.5 and rightH 97. The right column starts at x 169.5 and the collage tile at y
// 109, so it ends at 206, level with the tall tile. The max calls keep sizes from going negative
// in a tiny panel.
void DefaultToolsNib::styleTiles() {
    const double w = bounds().width(), h = bounds().height();
    const double inner = std::max(0.0, w - 2 * kMargin);
    const double tileH = std::max(0.0, h - kShadowRoom);
    const double leftW = std::max(0.0, (inner - kGap) / 2);
    const double rightH = std::max(0.0, (tileH - kGap) / 2);
    tintoraGrid->setFrame(Rect(kMargin, 0, leftW, tileH));
    photoEditGrid->setFrame(Rect(kMargin + leftW + kGap, 0, leftW, rightH));
    collageGrid->setFrame(Rect(kMargin + leftW + kGap, rightH + kGap, leftW, rightH));

    // The delegate interface is a base apart from View, hence the dynamic cast. shared_from_this
    // needs a panel already owned by a shared_ptr, so this cannot run from a constructor.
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
        // The picture and its fade follow the tile's rounded shape; the labels sit at its
        // lower left, the subtitle measured so that it wraps rather than being cut.
        const Rect tb = tile->bounds();
        const auto& subs = tile->subviews();
        if (subs.size() >= 4) {
            const double radius = w * kTileRadiusPerWidth;
            subs[0]->setFrame(tb);
            subs[0]->setCornerRadius(radius);
            subs[1]->setFrame(Rect(0, tb.height() * 0.35, tb.width(), tb.height() * 0.65));
            subs[1]->setCornerRadius(radius);
            // Only the bottom corners are rounded: the fade covers the lower 65% of the tile, and
            // its top edge lies inside the picture.
            subs[1]->maskedCorners = MinXMaxYCorner | MaxXMaxYCorner;
            const double textW = std::max(0.0, tb.width() - 28);
            auto* subtitle = dynamic_cast<Label*>(subs[3].get());
            // The subtitle's height is kept between 16 and 32 and the words are stacked up from
            // the bottom. In a tile 97 high, a 32-point subtitle starts at 55 and the title at 29;
            // the title ends at 53, two points above the subtitle.
            double subtitleH = 16;
            if (subtitle)
                subtitleH = std::min(32.0, std::max(16.0, subtitle->sizeThatFits(Size{textW, 100}).height));
            subs[3]->setFrame(Rect(14, std::max(0.0, tb.height() - 10 - subtitleH), textW, subtitleH));
            subs[2]->setFrame(Rect(14, std::max(0.0, tb.height() - 10 - subtitleH - 26), textW, 24));
        }
    }
}

// The delegate is held weakly, so a tap after it is gone does nothing. The other two press methods
// work the same way.
void DefaultToolsNib::tintoraBtnPressed() {
    if (auto d = delegate()) d->openTintora();
}

void DefaultToolsNib::photoEditBtnPressed() {
    if (auto d = delegate()) d->openPhotoEdit();
}

void DefaultToolsNib::collageBtnPressed() {
    if (auto d = delegate()) d->openCollage();
}

// Tiles are told apart by address, not by identifier; a view that is none of the three is ignored.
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
