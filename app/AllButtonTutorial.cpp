/*
 * Sets up a button at creation and stacks its image over its title on each layout pass. The text
 * and image name come from virtual getters, so subclasses change the content without touching the
 * layout. The title size measured in configureView stays in titleRect, where the rect methods use
 * it to centre the stack.
 */
#include "app/AllButtonTutorial.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/NamedImages.h"
#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;
using platform::graphics::Rect;

void AllButtonTutorial::didCreate() {
    AllCustomButtonWithShadow::didCreate();
    configureView();
}

void AllButtonTutorial::configureView() {
    gap = 0;
    titleLabel()->setNumberOfLines(2);
    ui::AttributedString title(getText());
    title.addFont(Font::boldSystemFont(kTitleFontSize), 0, title.length());
    title.addForegroundColor(VRNColor::colorWithHexaValue(kTitleColorHex, 1), 0, title.length());
    setAttributedTitle(title);
    setImage(ui::NamedImages::imageNamed(getImageName(), platform::foundation::Bundle::main()));
    titleLabel()->setFont(Font::boldSystemFont(kTitleFontSize));
    // Measured only after the text and font are set, since both decide the size.
    titleLabel()->sizeToFit();
    titleRect.size = titleLabel()->frame().size;
}

Rect AllButtonTutorial::imageRectForContentRect(const Rect& contentRect) {
    const double w = contentRect.size.width, h = contentRect.size.height;
    // Image and title are centred as one block. In a 100 by 100 content area with a title 30 high,
    // the image starts at y = (100 - 47 - 30) / 2 = 11.5 and the title at 58.5.
    imageRect =
        Rect{contentRect.origin.x + (w - kImageSide) / 2,
             contentRect.origin.y + (h - kImageSide - titleRect.size.height) / 2, kImageSide, kImageSide};
    return imageRect;
}

Rect AllButtonTutorial::titleRectForContentRect(const Rect& contentRect) {
    const Rect image = imageRectForContentRect(contentRect);
    // Only the origin changes. The measured height must survive, because the next pass uses it to
    // place the image.
    titleRect.origin = {contentRect.origin.x + (contentRect.size.width - titleRect.size.width) / 2,
                        image.origin.y + image.size.height};
    return titleRect;
}

void AllButtonTutorial::layoutSubviews() {
    AllCustomButtonWithShadow::layoutSubviews();
    const Rect content = bounds().inset(contentEdgeInsets());
    imageView()->setFrame(imageRectForContentRect(content));
    titleLabel()->setFrame(titleRectForContentRect(content));
}

} // namespace tintora
