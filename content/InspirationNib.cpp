/*
 * Lays out the panel in code: a content view filling it, a heading in the top 36 units and the
 * strip in whatever height remains.
 */
#include "content/InspirationNib.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;

void InspirationNib::didCreate() {
    View::didCreate();
    constexpr double kHeadingHeight = 36;
    const double w = bounds().width(), h = bounds().height();
    auto content = View::create(bounds());
    content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    // Spans y 4 to 32, which leaves 4 units above the strip.
    auto heading = Label::create("Get Inspired", Rect(24, 4, w - 48, kHeadingHeight - 8));
    heading->setFont(platform::graphics::Font::boldSystemFont(18));
    heading->autoresizingMask = FlexibleWidth;
    heading->accessibilityIdentifier = "lblGetInspired";
    content->addSubview(heading);
    // A height of 167 gives the strip 131; a panel lower than 36 gives it 0 instead of a negative
    // height.
    inspirationCV = InspirationCollectionView::initWithFrame(
        Rect(0, kHeadingHeight, w, std::max(0.0, h - kHeadingHeight)));
    inspirationCV->autoresizingMask = FlexibleWidth | FlexibleHeight;
    content->addSubview(inspirationCV);
    addSubview(content);
}

} // namespace tintora
