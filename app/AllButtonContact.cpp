/*
 * Fills the button once at creation and places its image and title on each layout pass. The two
 * halves are joined by titleRect: measureTitle stores the title's size there, and the rect methods
 * centre the pair by its width. The title must therefore be measured before the first layout.
 */
#include "app/AllButtonContact.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/NamedImages.h"
#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;
using platform::graphics::Rect;

void AllButtonContact::didCreate() {
    AllCustomButtonWithShadow::didCreate();
    // configureView is virtual, so a subclass puts in its own title here and needs no didCreate of
    // its own.
    configureView();
}

void AllButtonContact::configureView() {
    gap = 0;
    titleLabel()->setNumberOfLines(2);
    ui::AttributedString title(getText());
    title.addFont(Font::boldSystemFont(kTitleFontSize), 0, title.length());
    title.addForegroundColor(VRNColor::colorWithHexaValue(kTitleColorHex, 1), 0, title.length());
    setAttributedTitle(title);
    titleLabel()->setFont(Font::boldSystemFont(kTitleFontSize));
    setImage(ui::NamedImages::imageNamed(getImageName(), platform::foundation::Bundle::main()));
    measureTitle();
}

void AllButtonContact::measureTitle() {
    titleLabel()->sizeToFit();
    titleRect.size = titleLabel()->frame().size;
}

Rect AllButtonContact::imageRectForContentRect(const Rect& contentRect) {
    const double w = contentRect.size.width, h = contentRect.size.height;
    // With a content width of 200, a title 53 wide and no gap, the image starts at (200 - 47 - 53)
    // / 2 = 50 and the title at 97, ending at 150.
    imageRect = Rect{contentRect.origin.x + (w - kImageSide - gap - titleRect.size.width) / 2,
                     contentRect.origin.y + (h - kImageSide) / 2, kImageSide, kImageSide};
    return imageRect;
}

Rect AllButtonContact::titleRectForContentRect(const Rect& contentRect) {
    const Rect image = imageRectForContentRect(contentRect);
    // The measured width is kept, but the height becomes the image's, so the title's frame lines
    // up with the image.
    titleRect =
        Rect{image.origin.x + kImageSide + gap, image.origin.y, titleRect.size.width, image.size.height};
    return titleRect;
}

void AllButtonContact::layoutSubviews() {
    AllCustomButtonWithShadow::layoutSubviews();
    const Rect content = bounds().inset(contentEdgeInsets());
    imageView()->setFrame(imageRectForContentRect(content));
    titleLabel()->setFrame(titleRectForContentRect(content));
}

} // namespace tintora
