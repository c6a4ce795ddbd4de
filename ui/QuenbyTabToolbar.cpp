/*
 * Gives normal and selected titles the same 13-point regular font, so selecting a tab does not
 * change a title's width.
 */
#include "ui/QuenbyTabToolbar.h"

namespace tintora {

using platform::graphics::Font;
using platform::graphics::FontWeight;

Font QuenbyTabToolbar::getToolTitleFont() const {
    return Font::systemFont(13, FontWeight::Regular);
}
Font QuenbyTabToolbar::getToolTitleSelectionFont() const {
    return Font::systemFont(13, FontWeight::Regular);
}

} // namespace tintora
