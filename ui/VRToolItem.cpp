/*
 * Builds a tool bar button from a VRToolInfo: didCreate puts the tool's title and images on the
 * button, and a touch up inside reaches btnToolItemPressed, which hands the item to
 * customDelegate.
 */
#include "ui/VRToolItem.h"

#include "platform/foundation/Bundle.h"
#include "ui/ImageEffects.h"

namespace tintora {

using namespace platform::ui;

VRToolItem::VRToolItem(const Rect& frame, std::shared_ptr<VRToolInfo> info)
    : Button(frame, ButtonType::Custom), infoTool(std::move(info)) {}

void VRToolItem::didCreate() {
    Button::didCreate();
    contentHorizontalAlignment = ContentHorizontalAlignment::Fill;
    contentVerticalAlignment = ContentVerticalAlignment::Fill;
    if (infoTool) {
        accessibilityIdentifier = infoTool->title;
        accessibilityLabel = infoTool->title;
        auto& bundle = platform::foundation::Bundle::main();
        // With an empty image name no lookup is made and that state gets no image here.
        if (!infoTool->image_default.empty())
            setImage(ImageEffects::vrn_imageWithName(infoTool->image_default, bundle), ControlStateNormal);
        if (!infoTool->image_selected.empty())
            setImage(ImageEffects::vrn_imageWithName(infoTool->image_selected, bundle), ControlStateSelected);
    }
    // The item is owned by its superview; the action only runs while it exists.
    addTarget([this](Control&) { btnToolItemPressed(); }, ControlEventTouchUpInside);
    exclusiveTouch = true;
}

void VRToolItem::btnToolItemPressed() {
    // The delegate is held weakly, so a tap after it is gone does nothing.
    if (auto d = customDelegate.lock()) d->toolItemPressed(*this);
}

} // namespace tintora
