/*
 * Supplies the title colours and fonts of the ratio tabs; both states return the same grey and
 * font, so selecting a tab leaves its title's look unchanged.
 */
#include "photoeditor/DZTabToolBar.h"

namespace tintora {

using platform::graphics::Font;

platform::ui::Color DZTabToolBar::getToolTitleColorForNormalState() const {
    return platform::ui::Color::fromBytes(125, 125, 125);
}

platform::ui::Color DZTabToolBar::getToolTitleColorForSelectedState() const {
    return platform::ui::Color::fromBytes(125, 125, 125);
}

Font DZTabToolBar::getToolTitleFont() const {
    return Font::systemFont(13);
}

Font DZTabToolBar::getToolTitleSelectionFont() const {
    return Font::systemFont(13);
}

} // namespace tintora
