/*
 * Opens and closes the brush and recolour panels, stores brush size and opacity in the shared
 * state, and moves the photo out of the recolour panel's way. Views, state and root are held
 * weakly and locked in each call; when one is gone the method returns early or works with zero.
 * The recolour slide takes its distance from canvasLiftAbovePanel and its target from
 * canvasHolderFrame.
 */
#include "selectivecolor/TNToolPanels.h"

#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cmath>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;

// ---------------------------------------------------------------- brush panel

void TNToolPanels::brushAction() {
    // Opening shows the slider panel alone; the size preview waits for the slider to move. Closing
    // hides both.
    auto o = m_outlets.lock();
    if (!o) return;
    if (!o->subViewForBrushButton->isHidden())
        hideSubViewForbrushSet();
    else
        o->subViewForBrushButton->setHidden(false);
}

void TNToolPanels::hideSubViewForbrushSet() {
    auto o = m_outlets.lock();
    if (!o) return;
    o->subViewForBrushButton->setHidden(true);
    if (!o->effectViewBrushSizeAdjust->isHidden()) o->effectViewBrushSizeAdjust->setHidden(true);
}

void TNToolPanels::brushChange() {
    auto o = m_outlets.lock();
    auto st = m_state.lock();
    if (!o || !st) return;
    st->brush = o->BrushSlider->value();
    const double brush = st->brush;
    auto& preview = o->effectViewBrushSizeAdjust;
    auto& dot = o->imageViewForbrushSet;
    preview->setHidden(false);
    // The dot is centred in the preview's own coordinates, so it has to be its child.
    if (dot->superview() != preview.get()) preview->addSubview(dot);
    // A brush of 30 gives a 30 by 30 square with radius 15, a circle at true size. The centre is
    // set after the frame, which would otherwise move it.
    dot->setFrame(Rect(0, 0, brush, brush));
    dot->setCornerRadius(brush / 2);
    dot->setBackgroundColor(Color::white());
    dot->setCenter({preview->bounds().width() / 2, preview->bounds().height() / 2});
    st->isBrushSizeUpdated = true;
    // The preview was shown above, so they differ just when the slider panel is hidden. A late
    // slider event then stores its value without leaving the dot on screen.
    if (preview->isHidden() != o->subViewForBrushButton->isHidden()) {
        preview->setHidden(true);
        o->subViewForBrushButton->setHidden(true);
    }
}

void TNToolPanels::brushsliderEnd() {
    auto o = m_outlets.lock();
    if (!o) return;
    // With both showing, the preview stays up after the slider is released; if only one shows,
    // both go.
    if (o->subViewForBrushButton->isHidden() != o->effectViewBrushSizeAdjust->isHidden()) {
        o->subViewForBrushButton->setHidden(true);
        o->effectViewBrushSizeAdjust->setHidden(true);
    }
}

// Tags 0 and 4 share the strongest setting and mark the fourth button. An unknown tag changes
// neither the opacity nor the border.
void TNToolPanels::opacityChange(int tag) {
    auto st = m_state.lock();
    if (!st) return;
    switch (tag) {
    case 1:
        st->alpha = 0.03;
        addBrushBorder(1);
        break;
    case 2:
        st->alpha = 0.03;
        addBrushBorder(2);
        break;
    case 3:
        st->alpha = 0.3;
        addBrushBorder(3);
        break;
    case 0:
    case 4:
        st->alpha = 0.9;
        addBrushBorder(4);
        break;
    default:
        break;
    }
}

void TNToolPanels::addBrushBorder(int index) {
    auto o = m_outlets.lock();
    if (!o || index < 1 || index > 4) return;
    // The index counts from 1 in this order, so 1 marks brush80 and 4 marks brush20.
    const std::shared_ptr<Button> buttons[4] = {o->brush80, o->brush60, o->brush40, o->brush20};
    // Taken from the first button for all four, which suits buttons of equal width; 45 wide gives
    // 22.
    const double radius = std::trunc(o->brush80->frame().width() / 2);
    for (int i = 0; i < 4; ++i) {
        if (i == index - 1) {
            buttons[i]->setBorderColor(Color::white());
            buttons[i]->setBorderWidth(2);
            buttons[i]->setCornerRadius(radius);
        } else {
            buttons[i]->setBorderWidth(0);
        }
    }
}

// ---------------------------------------------------------------- recolour panel

void TNToolPanels::showOrHideColorPanel(bool hide) {
    auto o = m_outlets.lock();
    if (!o) return;
    auto& app = Application::shared();
    // Each branch ends this once, in its completion. A new path out of here must end it too, or
    // the app stays deaf to touches.
    app.beginIgnoringInteractionEvents();
    auto parent = o->recolorPanelContainerParent;
    auto container = o->recolorPanelContainer;
    auto bottomEffect = o->visualEffectBottomView;
    // The photo slides up with the panel so the part being painted stays in view, and back
    // down when the panel goes.
    auto canvasHolder = o->subView;
    // The touch overlay lies exactly over the holder (touches on it are the drawing ones).
    auto overlay = o->subViewForBrushLabelMove;
    const double lift = hide ? 0 : canvasLiftAbovePanel();
    const Rect holderFrame = canvasHolderFrame(lift);
    if (hide) {
        bottomEffect->setAlpha(1);
        // Clipping hides the container as it slides below the parent's lower edge. The parent
        // itself is hidden only when the slide is over.
        parent->setClipsToBounds(true);
        View::animateWithDuration(
            0.3, 0, AnimationOptionCurveEaseIn,
            [parent, container, canvasHolder, overlay, holderFrame] {
                // The views are captured as shared pointers, so they outlive the animation even if
                // the outlets go.
                Rect f = container->frame();
                f.origin.y = parent->frame().height();
                container->setFrame(f);
                if (canvasHolder) canvasHolder->setFrame(holderFrame);
                if (overlay) overlay->setFrame(holderFrame);
            },
            [parent](bool) {
                parent->setHidden(true);
                Application::shared().endIgnoringInteractionEvents();
            });
    } else {
        // The container is not placed first: it slides up from wherever the last hide left it.
        parent->setHidden(false);
        View::animateWithDuration(
            0.3, 0, AnimationOptionCurveEaseOut,
            [container, canvasHolder, overlay, holderFrame] {
                Rect f = container->frame();
                f.origin.y = 0;
                container->setFrame(f);
                if (canvasHolder) canvasHolder->setFrame(holderFrame);
                if (overlay) overlay->setFrame(holderFrame);
            },
            [parent, bottomEffect](bool) {
                parent->setClipsToBounds(false);
                bottomEffect->setAlpha(0);
                Application::shared().endIgnoringInteractionEvents();
            });
    }
}

platform::graphics::Rect TNToolPanels::canvasHolderFrame(double lift) const {
    auto root = m_root.lock();
    const Rect b = root ? root->bounds() : Rect();
    // The holder overhangs the root by 100 at the sides and 50 above and below. A 400 by 800 root
    // gives (-100, -50, 600, 900); a lift of 120 changes only y, to -170.
    return Rect(-100, -50 - lift, b.width() + 200, b.height() + 100);
}

double TNToolPanels::canvasLiftAbovePanel() const {
    auto o = m_outlets.lock();
    if (!o || !o->canvasView || !o->subView || !o->recolorPanelContainerParent || !o->TopView) return 0;
    // Where the photo's lower edge lies with the holder in its resting place.
    const double bottom = canvasHolderFrame(0).origin.y + o->canvasView->frame().maxY();
    const double top = canvasHolderFrame(0).origin.y + o->canvasView->frame().minY();
    const double panelTop = o->recolorPanelContainerParent->frame().minY();
    double lift = bottom + 6 - panelTop;
    // Never further than the top bar: a tall photo keeps its upper part visible.
    lift = std::min(lift, top - o->TopView->frame().maxY());
    // Negative when the photo already clears the panel or starts above the bar's lower edge; it
    // then stays put.
    return std::max(0.0, lift);
}

} // namespace tintora
