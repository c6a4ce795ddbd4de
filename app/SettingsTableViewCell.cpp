/*
 * Builds the subviews of one settings row once, then places the width-dependent ones on each
 * layout pass. The icon's frame is fixed at creation, while the title, arrow and separator get
 * theirs from the content view's current bounds.
 */
#include "app/SettingsTableViewCell.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

using namespace platform::ui;

void SettingsTableViewCell::didCreate() {
    TableViewCell::didCreate();
    auto content = contentView();
    imgView = std::make_shared<ImageView>(Rect(16, 15, 24, 24));
    imgView->contentMode = ContentMode::ScaleAspectFit;
    content->addSubview(imgView);
    lblText = Label::create();
    lblText->setFont(platform::graphics::Font::systemFont(16));
    lblText->setTextColor(Color::white());
    content->addSubview(lblText);
    imgViewArrow = std::make_shared<ImageView>(Rect(0, 20, 14, 14));
    imgViewArrow->setImage(NamedImages::imageNamed("st_arrow", platform::foundation::Bundle::main()));
    imgViewArrow->contentMode = ContentMode::ScaleAspectFit;
    content->addSubview(imgViewArrow);
    viewSeparator = View::create();
    viewSeparator->setBackgroundColor(Color::white(1, 0.12));
    viewSeparator->accessibilityIdentifier = "viewSeparator";
    content->addSubview(viewSeparator);
    setBackgroundColor(Color::clear());
    selectionStyle = TableViewCellSelectionStyle::Gray;
}

void SettingsTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto b = contentView()->bounds();
    // The title starts at 56, which is the icon's right edge (16 + 24) plus a 16 point gap, and
    // leaves 40 points free at the right for the arrow. In a row 358 wide it spans 56 to 318 and
    // the arrow 328 to 342.
    lblText->setFrame(Rect(56, 0, b.width() - 56 - 40, b.height()));
    imgViewArrow->setFrame(Rect(b.width() - 30, (b.height() - 14) / 2, 14, 14));
    viewSeparator->setFrame(Rect(56, 0, b.width() - 56, 0.5));
}

} // namespace tintora
