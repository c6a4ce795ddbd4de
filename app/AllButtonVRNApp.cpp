/*
 * Shows an image and title handed in by the caller, side by side and centred. Nothing is filled in
 * at creation: configureViewForImage supplies the content, measures the title into titleRect and
 * asks for a layout, which then reads that width. It can be called again to change the content.
 */
#include "app/AllButtonVRNApp.h"

#include "app/AllButtonTutorial.h"
#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;
using platform::graphics::Rect;

void AllButtonVRNApp::configureViewForImage(const platform::graphics::ImagePtr& image,
                                            const std::string& title) {
    gap = 0;
    titleLabel()->setNumberOfLines(2);
    ui::AttributedString text(title);
    text.addFont(Font::boldSystemFont(AllButtonTutorial::kTitleFontSize), 0, text.length());
    text.addForegroundColor(VRNColor::colorWithHexaValue(AllButtonTutorial::kTitleColorHex, 1), 0,
                            text.length());
    setAttributedTitle(text);
    setImage(image);
    titleLabel()->setFont(Font::boldSystemFont(AllButtonTutorial::kTitleFontSize));
    titleLabel()->sizeToFit();
    titleRect.size = titleLabel()->frame().size;
    // The button may have been laid out already with an older title width, so the frames have to
    // be worked out again.
    setNeedsLayout();
}

Rect AllButtonVRNApp::imageRectForContentRect(const Rect& contentRect) {
    const double w = contentRect.size.width, h = contentRect.size.height;
    // With a content area 160 by 60 and a title 73 wide, the image lands at x = (160 - 47 - 73) /
    // 2 = 20 and y = (60 - 47) / 2 = 6.5. The title then runs from 67 to 140.
    imageRect = Rect{contentRect.origin.x + (w - kImageSide - gap - titleRect.size.width) / 2,
                     contentRect.origin.y + (h - kImageSide) / 2, kImageSide, kImageSide};
    return imageRect;
}

Rect AllButtonVRNApp::titleRectForContentRect(const Rect& contentRect) {
    const Rect image = imageRectForContentRect(contentRect);
    // The image rect is worked out afresh above, so this method doesn't depend on imageRect being
    // current.
    titleRect = Rect{image.origin.x + image.size.width + gap, image.origin.y, titleRect.size.width,
                     image.size.height};
    return titleRect;
}

void AllButtonVRNApp::layoutSubviews() {
    AllCustomButtonWithShadow::layoutSubviews();
    const Rect content = bounds().inset(contentEdgeInsets());
    imageView()->setFrame(imageRectForContentRect(content));
    titleLabel()->setFrame(titleRectForContentRect(content));
}

} // namespace tintora
