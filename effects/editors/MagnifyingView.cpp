/*
 * Stacks a transparency pattern, the enlarged picture and a round centre marker, built once on
 * creation from the bounds the view was made with. The picture's background is clear so that the
 * pattern shows through where it is transparent.
 */
#include "effects/editors/MagnifyingView.h"

#include "platform/ui/ImageView.h"
#include "ui/ImageEffects.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

void MagnifyingView::didCreate() {
    setup();
}

void MagnifyingView::setup() {
    const auto b = bounds();
    if (auto pattern =
            ImageEffects::vrn_imageWithName("transparentshow", platform::foundation::Bundle::main())) {
        auto patternView = ui::ImageView::create(pattern);
        patternView->setFrame(ui::Rect(0, 0, pattern->size().width, pattern->size().height));
        patternView->contentMode = ui::ContentMode::ScaleAspectFill;
        addSubview(patternView);
    }
    drawingView = ui::make<MagnifyingMetalView>(b);
    drawingView->setBackgroundColor(Color::clear());
    addSubview(drawingView);
    // A third of the shorter side: 36 points in a 108-point loupe. Half of it as corner radius
    // makes the square a circle.
    const double d = std::min(b.size.width, b.size.height) / 3;
    centreMarker = ui::View::create(ui::Rect(0, 0, d, d));
    centreMarker->setBackgroundColor(Color(1, 1, 1, 0.5));
    centreMarker->setCornerRadius(d * 0.5);
    centreMarker->setBorderWidth(d);
    centreMarker->setBorderColor(Color::white());
    centreMarker->setAlpha(0.5);
    centreMarker->setCenter(ui::Point{b.size.width * 0.5, b.size.height * 0.5});
    centreMarker->userInteractionEnabled = false;
    addSubview(centreMarker);
}

void MagnifyingView::layoutSubviews() {
    View::layoutSubviews();
    setBorderWidth(1);
    setBorderColor(Color::white());
    // The pattern keeps its own image size and may be larger than the loupe, so clipping cuts it
    // to the rounded frame.
    setClipsToBounds(true);
    setCornerRadius(13);
}

} // namespace tintora
