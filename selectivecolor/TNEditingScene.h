#pragma once
// Builds the selective-colour editor's views in code: the bars, the mode buttons, the brush
// panel with its preview, the recolour panel's clip view and the compare button; moves them
// clear of a notch and spreads the mode buttons. The editor owns the views
// (`TNEditingOutlets`) and wires their actions.

#include "selectivecolor/TNEditingOutlets.h"

#include "platform/ui/View.h"

namespace tintora {

class TNEditingScene {
public:
    static void build(TNEditingOutlets& o, platform::ui::View& root);
    // The bars grow under the notch and the home indicator; `safeTop` is the screen's top inset.
    static void fitUnderNotch(TNEditingOutlets& o, double safeTop);
    // The four mode buttons spread evenly across `width`.
    static void adjustBottomToolsPosition(TNEditingOutlets& o, double width);
};

} // namespace tintora
