#include "app/AllProjectViewController.h"

#include "platform/ui/Label.h"

namespace tintora {

using namespace platform::ui;

void AllProjectViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::white());
    root->accessibilityIdentifier = "allProjectView";
    auto label = Label::create("NewTintora");
    label->setTextAlignment(TextAlignment::Center);
    label->accessibilityIdentifier = "appNameLabel";
    Rect b = root->bounds();
    label->setFrame(Rect(0, b.height() / 2 - 20, b.width(), 40));
    label->autoresizingMask = FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin;
    root->addSubview(label);
}

} // namespace tintora
