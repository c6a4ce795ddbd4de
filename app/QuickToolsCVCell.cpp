/*
 * Builds a cell in layers: the thumbnail fills it, a dark translucent band lies along the bottom,
 * and the name sits on the band. didCreate must run before configure, which fills the views made
 * there and can be called again when the cell is reused.
 */
#include "app/QuickToolsCVCell.h"

#include "platform/graphics/Font.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kLabelBandHeight = 34;
}

void QuickToolsCVCell::didCreate() {
    UIHighlightableCVCell::didCreate();
    auto content = contentView();
    const Rect b = content->bounds();
    thumbImgView = ImageView::create();
    thumbImgView->setFrame(b);
    thumbImgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    thumbImgView->contentMode = ContentMode::ScaleAspectFill;
    thumbImgView->setClipsToBounds(true);
    thumbImgView->accessibilityIdentifier = "thumbImgView";
    content->addSubview(thumbImgView);

    // Added after the thumbnail and before the label, so it darkens the picture but not the text.
    auto band = View::create(Rect(0, b.height() - kLabelBandHeight, b.width(), kLabelBandHeight));
    band->setBackgroundColor(Color(0, 0, 0, 0.35));
    // The flexible top margin keeps the band at the bottom with its height unchanged when the cell
    // grows.
    band->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    band->userInteractionEnabled = false;
    content->addSubview(band);

    label = Label::create("", Rect(6, b.height() - kLabelBandHeight, b.width() - 12, kLabelBandHeight));
    label->setFont(platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    label->userInteractionEnabled = false;
    label->accessibilityIdentifier = "label";
    content->addSubview(label);
    setBackgroundColor(Color(0.93, 0.93, 0.95, 1));
}

void QuickToolsCVCell::configure(const QuickToolsModelPtr& tool) {
    model = tool;
    // A null tool clears the picture and the name, so nothing of the previous tool remains.
    thumbImgView->setImage(tool ? tool->thumb : nullptr);
    label->setText(tool ? tool->toolName : std::string());
}

void QuickToolsCVCell::layoutSubviews() {
    UIHighlightableCVCell::layoutSubviews();
    // Worked out again at each layout because it depends on the width: 65 wide gives a radius of
    // 8.
    setCornerRadius(bounds().width() * kCornerRadiusPerWidth);
    setClipsToBounds(true);
    exclusiveTouch = true;
}

} // namespace tintora
