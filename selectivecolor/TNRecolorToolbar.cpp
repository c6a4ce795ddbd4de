/*
 * Supplies the colours, spacing and fonts of the recolour tabs by overriding the tab bar's
 * getters, and keeps no state of its own.
 */
#include "selectivecolor/TNRecolorToolbar.h"

#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"
#include "ui/VRNColor.h"

namespace tintora {

using platform::graphics::Font;
using platform::ui::Color;

Color TNRecolorToolbar::getMainBackgroundColor() const {
    return Color::clear();
}
Color TNRecolorToolbar::getSelectorBackgroundColor() const {
    return Color::white();
}
// Tablets get twice the gap between tabs.
double TNRecolorToolbar::getSpaceBetweenTools() const {
    return platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad ? 40
                                                                                                         : 20;
}
Color TNRecolorToolbar::getToolTitleColorForNormalState() const {
    return VRNColor::colorWithHexaValue("7D7D7D", 1);
}
// Darker than the normal grey, to stand out against the white selector.
Color TNRecolorToolbar::getToolTitleColorForSelectedState() const {
    return VRNColor::colorWithHexaValue("2A2A2A", 1);
}
Font TNRecolorToolbar::getToolTitleFont() const {
    return Font::systemFont(13);
}
// Same font as the normal state, so a title keeps its width when selected.
Font TNRecolorToolbar::getToolTitleSelectionFont() const {
    return Font::systemFont(13);
}

} // namespace tintora
