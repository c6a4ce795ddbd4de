/*
 * Builds the panel in code once the view has been created: a heading row of fixed height above a
 * project strip that takes the remaining height. Autoresizing masks keep this arrangement when the
 * panel changes size.
 */
#include "projects/screens/MyProjectsNib.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace tintora {

using namespace platform::ui;

namespace {
constexpr double kHeadingHeight = 36;
}

void MyProjectsNib::didCreate() {
    View::didCreate();
    loadNib();
}

void MyProjectsNib::loadNib() {
    // The panel's content view: heading row, then the strip filling the rest.
    auto content = View::create(bounds());
    content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    const double w = bounds().width(), h = bounds().height();

    // At a width of 327 the heading runs from 24 to 243, exactly where the 60-point button begins.
    auto heading = Label::create("My Projects", Rect(24, 4, w - 48 - 60, kHeadingHeight - 8));
    heading->setFont(platform::graphics::Font::boldSystemFont(18));
    heading->autoresizingMask = FlexibleWidth;
    heading->accessibilityIdentifier = "lblMyProjects";
    content->addSubview(heading);

    auto more = Button::create(ButtonType::Custom, Rect(w - 24 - 60, 4, 60, kHeadingHeight - 8));
    more->setTitle("More");
    more->setTitleColor(Color(0.45, 0.45, 0.5, 1));
    more->autoresizingMask = FlexibleLeftMargin;
    more->accessibilityIdentifier = "moreBtnPressed";
    more->addTarget([this](Control&) { moreBtnPressed(); }, ControlEventTouchUpInside);
    content->addSubview(more);

    // A 156-point panel leaves the strip 120, which is also its cell size; the clamp prevents a
    // negative height in a very low panel.
    projectCV =
        ProjectCollectionView::initWithFrame(Rect(0, kHeadingHeight, w, std::max(0.0, h - kHeadingHeight)));
    projectCV->autoresizingMask = FlexibleWidth | FlexibleHeight;
    content->addSubview(projectCV);

    addSubview(content);
    content->setFrame(bounds());
}

} // namespace tintora
