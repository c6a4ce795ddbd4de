/*
 * Replaces the inherited title setup with one that mixes two fonts, and leaves image placement and
 * layout to AllButtonContact. It ends with measureTitle, because that layout centres the pair by
 * the measured width.
 */
#include "app/AllButtonInstagram.h"

#include "app/ProductPages.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NamedImages.h"
#include "ui/VRNColor.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;

std::string AllButtonInstagram::handle() {
    return "@" + ProductPages::socialAccountName();
}

std::string AllButtonInstagram::getText() const {
    return handle() + "\nBe featured " + ProductPages::socialHashtag();
}

void AllButtonInstagram::configureView() {
    gap = 0;
    titleLabel()->setNumberOfLines(2);
    ui::AttributedString title(getText());
    const auto n = title.length();
    title.addForegroundColor(VRNColor::colorWithHexaValue(kTitleColorHex, 1), 0, n);
    title.addFont(Font::systemFont(kTitleFontSize), 0, n);
    // Must follow the regular font, which covers the whole title and would otherwise undo the
    // bold. Wrapping the handle gives its length in the same units as n: "@abc" makes the first 4
    // bold.
    title.addFont(Font::boldSystemFont(kTitleFontSize), 0, ui::AttributedString(handle()).length());
    title.setParagraphLineSpacing(kTitleLineSpacing);
    setAttributedTitle(title);
    titleLabel()->setFont(Font::systemFont(kTitleFontSize));
    setImage(ui::NamedImages::imageNamed(getImageName(), platform::foundation::Bundle::main()));
    measureTitle();
}

} // namespace tintora
