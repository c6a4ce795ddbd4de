/*
 * Lays out a heading above the quick-tools strip and translates a tapped tool's type into the
 * matching call on the panel's delegate. didCreate builds the views and registers the panel as the
 * strip's delegate, which is how taps reach didSelectQuickTool.
 */
#include "app/QuickToolsNib.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;

void QuickToolsNib::didCreate() {
    View::didCreate();
    // The label takes 28 of these 36 points, starting at 4, which leaves 4 free above the strip.
    constexpr double kHeadingHeight = 36;
    const double w = bounds().width(), h = bounds().height();
    auto content = View::create(bounds());
    content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    auto heading = Label::create("Quick Tools", Rect(24, 4, w - 48, kHeadingHeight - 8));
    heading->setFont(platform::graphics::Font::boldSystemFont(18));
    heading->autoresizingMask = FlexibleWidth;
    heading->userInteractionEnabled = false;
    heading->accessibilityIdentifier = "lblQuickTools";
    content->addSubview(heading);
    // A panel 221 high leaves 185 for the strip; one lower than 36 gives zero instead of a
    // negative height.
    quickToolsCV = QuickToolsCV::create(Rect(0, kHeadingHeight, w, std::max(0.0, h - kHeadingHeight)));
    quickToolsCV->autoresizingMask = FlexibleWidth | FlexibleHeight;
    content->addSubview(quickToolsCV);
    addSubview(content);
    content->setFrame(bounds());

    quickToolsCV->setQuickToolsCVDelegate(
        std::dynamic_pointer_cast<QuickToolsCVDelegate>(std::static_pointer_cast<View>(shared_from_this())));
    exclusiveTouch = true;
    content->exclusiveTouch = true;
}

void QuickToolsNib::didSelectQuickTool(QuickToolsType type) {
    auto d = delegate();
    if (!d) return;
    // There is no default case, so a type added to the enum does nothing here until it gets its
    // own case.
    switch (type) {
    case QuickToolsType::doubleExposure:
        d->openDoubleExpo();
        break;
    case QuickToolsType::splitColor:
        d->openSplitColor();
        break;
    case QuickToolsType::backgroundBlur:
        d->openBackgroundBlur();
        break;
    case QuickToolsType::photoPop:
        d->openPhotoPop();
        break;
    case QuickToolsType::colorization:
        d->openColorization();
        break;
    case QuickToolsType::aiart:
        d->openAIArt();
        break;
    }
}

} // namespace tintora
