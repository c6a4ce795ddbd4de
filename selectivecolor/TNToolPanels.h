#pragma once
// The selective-colour editor's two tool panels: the brush panel (size slider with its
// preview, the four opacity buttons) and the recolour panel, which slides up above the
// bottom bar and lifts the photo so the part being painted stays in view.
//
// The editor owns the panels' views (`TNEditingOutlets`) and the brush values
// (`TNEditingState`); this works on them and on the screen's root view.

#include "selectivecolor/TNEditingOutlets.h"
#include "selectivecolor/TNEditingState.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class TNToolPanels {
public:
    TNToolPanels(std::weak_ptr<TNEditingOutlets> outlets, std::weak_ptr<TNEditingState> state,
                 std::weak_ptr<platform::ui::View> root)
        : m_outlets(std::move(outlets)), m_state(std::move(state)), m_root(std::move(root)) {}

    // ---- brush panel
    void brushAction();
    void hideSubViewForbrushSet();
    void brushChange();
    void brushsliderEnd();
    // The opacity button of `tag` (1 to 4 from the lightest; 0 is the starting 90 %).
    void opacityChange(int tag);
    void addBrushBorder(int index);

    // ---- recolour panel
    void showOrHideColorPanel(bool hide);

private:
    // How far the photo is lifted so that the recolour panel does not cover it.
    platform::graphics::Rect canvasHolderFrame(double lift) const;
    double canvasLiftAbovePanel() const;

    std::weak_ptr<TNEditingOutlets> m_outlets;
    std::weak_ptr<TNEditingState> m_state;
    std::weak_ptr<platform::ui::View> m_root;
};

} // namespace tintora
