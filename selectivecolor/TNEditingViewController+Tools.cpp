// The editor's tools: the drawing modes, the brush panel, undo and redo, compare, fit and
// the recolour panel's choices.

#include "selectivecolor/TNEditingViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/Application.h"
#include "ui/ImageEffects.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::ImagePtr;
namespace log = platform::foundation::log;

namespace {
// Turns button presses into the editing state that the touch layer hands to the canvas when the
// next stroke starts. The mode actions mark their button, slide the recolour panel in or out, set
// how many fingers a pan needs and close the brush panel. The slider and opacity buttons change
// the brush size and strength, while undo, redo, compare and fit act on the views at once. When
// the recolour panel moves, the photo's holder and the touch overlay move with it, to one common
// frame.
ImagePtr imageNamed(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}
} // namespace

// ---------------------------------------------------------------- modes

void TNEditingViewController::changeSelection(const std::shared_ptr<Button>& button) {
    // A null button leaves the present selection as it was.
    if (!button) return;
    colorButton->setImage(imageNamed("TN_color"), ControlStateNormal);
    grayButton->setImage(imageNamed("TN_gray"), ControlStateNormal);
    reColorButton->setImage(imageNamed("TN_recolor"), ControlStateNormal);
    panButton->setImage(imageNamed("TN_move"), ControlStateNormal);
    // Exactly one button ends up selected when the argument is one of the four, because the others
    // are cleared in the same pass.
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton})
        b->setSelected(b == button);
    // Only the chosen button is given its selected-state picture here. The last branch takes
    // whatever is not one of the first three, so a new mode button needs a branch of its own.
    if (button == colorButton)
        colorButton->setImage(imageNamed("TN_color_s"), ControlStateSelected);
    else if (button == grayButton)
        grayButton->setImage(imageNamed("TN_gray_s"), ControlStateSelected);
    else if (button == reColorButton)
        reColorButton->setImage(imageNamed("TN_recolor_s"), ControlStateSelected);
    else
        panButton->setImage(imageNamed("TN_move_s"), ControlStateSelected);
}

// Leaves pan mode and makes panning need two fingers again, so that one finger is free to paint.
// The canvas is not told here: touchesBegan passes drawingModeGL on with the next stroke.
void TNEditingViewController::colorAction(Control*) {
    changeSelection(colorButton);
    showOrHideColorPanel(true);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    if (drawingMode != DrawingMode::Color) {
        drawingMode = DrawingMode::Color;
        drawingModeGL = CanvasMode::Color;
    }
}

void TNEditingViewController::grayAction(Control*) {
    changeSelection(grayButton);
    showOrHideColorPanel(true);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    hideSubViewForbrushSet();
    // Coming back from pan mode the drawing mode may still be Gray, as panAndZoomAction does not
    // touch it; clearing isPanning above is then enough.
    if (drawingMode != DrawingMode::Gray) {
        drawingMode = DrawingMode::Gray;
        drawingModeGL = CanvasMode::Gray;
    }
}

// Unlike the other modes this one opens the panel and is refused while the screen is not active.
// The refusal comes before any change, so the earlier mode, selection and panel stay whole.
void TNEditingViewController::reColor(Control*) {
    if (!isActiveViewController) {
        log::info("Recolor pressed: TNEditingViewController is not active!!!");
        return;
    }
    // With nothing selected in the panel, the colour used last stays in force.
    if (auto selected = recolorPanel->getSelectedColor()) reColorColor = *selected;
    hideSubViewForbrushSet();
    changeSelection(reColorButton);
    showOrHideColorPanel(false);
    isPanning = false;
    panges->minimumNumberOfTouches = 2;
    drawingMode = DrawingMode::Recolor;
    drawingModeGL = CanvasMode::Recolor;
}

// One finger now moves the canvas, and isPanning keeps touchesBegan from starting a stroke with
// it. The drawing mode is left alone.
void TNEditingViewController::panAndZoomAction(Control*) {
    hideSubViewForbrushSet();
    panges->minimumNumberOfTouches = 1;
    isPanning = true;
    changeSelection(panButton);
    showOrHideColorPanel(true);
}

// Slides the panel over 0.3 seconds, with touches blocked from the start. Each completion must end
// that block once, or the app would stay deaf to input.
void TNEditingViewController::showOrHideColorPanel(bool hide) {
    auto& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    m_panelHidden = hide;
    auto parent = recolorPanelContainerParent;
    auto container = recolorPanelContainer;
    auto bottomEffect = visualEffectBottomView;
    // The photo slides up with the panel so the part being painted stays in view, and back
    // down when the panel goes.
    auto canvasHolder = subView;
    // The touch overlay lies exactly over the holder (touches on it are the drawing ones).
    auto overlay = subViewForBrushLabelMove;
    // The lift is worked out before the animation starts, from the canvas's present zoom and
    // position.
    const double lift = hide ? 0 : canvasLiftAbovePanel();
    const Rect holderFrame = canvasHolderFrame(lift);
    if (hide) {
        // Both are restored before the slide down: the blur so the bar has its backing again, the
        // clipping so the panel vanishes at the clip view's edge and does not show below it.
        bottomEffect->setAlpha(1);
        parent->setClipsToBounds(true);
        View::animateWithDuration(
            0.3, 0, AnimationOptionCurveEaseIn,
            [parent, container, canvasHolder, overlay, holderFrame] {
                Rect f = container->frame();
                // One full height of the clip view down, which is out of sight; the view is hidden
                // only once the slide is over.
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
        // Shown before the animation, otherwise the slide would run unseen. Clipping stays on
        // until the panel has arrived.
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

platform::graphics::Rect TNEditingViewController::canvasHolderFrame(double lift) {
    // The holder reaches 100 points past the screen at the sides and 50 at top and bottom. A 320
    // by 568 view gives (-100, -50, 520, 668). The lift changes only y, so the photo keeps its
    // place inside the holder.
    const Rect b = view()->bounds();
    return Rect(-100, -50 - lift, b.width() + 200, b.height() + 100);
}

// Finds how far to raise the holder so the photo's lower edge clears the panel by 6 points. The
// resting frame is used and not the current one, so calling this with the panel already up gives
// the same answer and lifts do not add up.
double TNEditingViewController::canvasLiftAbovePanel() {
    if (!canvasView || !subView || !recolorPanelContainerParent || !TopView) return 0;
    // Where the photo's lower edge lies with the holder in its resting place.
    const double bottom = canvasHolderFrame(0).origin.y + canvasView->frame().maxY();
    const double top = canvasHolderFrame(0).origin.y + canvasView->frame().minY();
    const double panelTop = recolorPanelContainerParent->frame().minY();
    // Say the photo spans 150 to 450 on screen and the panel starts at 308: 450 + 6 - 308 = 148.
    // With the top bar ending at 64, the cap below allows 150 - 64 = 86, and 86 is returned.
    double lift = bottom + 6 - panelTop;
    // Never further than the top bar: a tall photo keeps its upper part visible.
    lift = std::min(lift, top - TopView->frame().maxY());
    // A photo that already clears the panel, or whose top is already behind the bar, gives a
    // negative value; zero keeps it from being pushed down.
    return std::max(0.0, lift);
}

// ---------------------------------------------------------------- brush panel

void TNEditingViewController::brushAction(Control*) {
    // Closing goes through the shared method so that the size preview goes away with the panel.
    if (!subViewForBrushButton->isHidden())
        hideSubViewForbrushSet();
    else
        subViewForBrushButton->setHidden(false);
}

void TNEditingViewController::hideSubViewForbrushSet() {
    subViewForBrushButton->setHidden(true);
    if (!effectViewBrushSizeAdjust->isHidden()) effectViewBrushSizeAdjust->setHidden(true);
}

void TNEditingViewController::brushChange(Control*) {
    brush = BrushSlider->value();
    effectViewBrushSizeAdjust->setHidden(false);
    // The circle is added on the first change only; later changes just resize it.
    if (imageViewForbrushSet->superview() != effectViewBrushSizeAdjust.get())
        effectViewBrushSizeAdjust->addSubview(imageViewForbrushSet);
    imageViewForbrushSet->setFrame(Rect(0, 0, brush, brush));
    // Half the side makes the square a circle: a brush of 55 gets a radius of 27.5.
    imageViewForbrushSet->setCornerRadius(brush / 2);
    imageViewForbrushSet->setBackgroundColor(Color::white());
    imageViewForbrushSet->setCenter(
        {effectViewBrushSizeAdjust->bounds().width() / 2, effectViewBrushSizeAdjust->bounds().height() / 2});
    // Tells the next touchesBegan to resize the circle that follows the finger.
    isBrushSizeUpdated = true;
    // The preview was shown above, so the two differ only if the panel has been closed while the
    // slider was still held. Both are then hidden, and no preview is left without its panel.
    if (effectViewBrushSizeAdjust->isHidden() != subViewForBrushButton->isHidden()) {
        effectViewBrushSizeAdjust->setHidden(true);
        subViewForBrushButton->setHidden(true);
    }
}

void TNEditingViewController::brushsliderEnd(Control*) {
    if (subViewForBrushButton->isHidden() != effectViewBrushSizeAdjust->isHidden()) {
        subViewForBrushButton->setHidden(true);
        effectViewBrushSizeAdjust->setHidden(true);
    }
}

void TNEditingViewController::opacityChange(Control* sender) {
    // A missing sender counts as tag 0, which shares the branch of tag 4 and gives 0.9, the value
    // the state starts with.
    const int tag = sender ? sender->tag : 0;
    switch (tag) {
    case 1:
        alpha = 0.03;
        addBrushBorder(1);
        break;
    case 2:
        alpha = 0.03;
        addBrushBorder(2);
        break;
    case 3:
        alpha = 0.3;
        addBrushBorder(3);
        break;
    case 0:
    case 4:
        alpha = 0.9;
        addBrushBorder(4);
        break;
    default:
        break;
    }
}

// The index counts from 1, like the button tags; anything outside 1 to 4 changes nothing.
void TNEditingViewController::addBrushBorder(int index) {
    if (index < 1 || index > 4) return;
    const std::shared_ptr<Button> buttons[4] = {brush80, brush60, brush40, brush20};
    // The buttons are built equally wide, so the first one's width serves for all: 59 points gives
    // 29.
    const double radius = std::trunc(brush80->frame().width() / 2);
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

// ---------------------------------------------------------------- undo, compare, fit

void TNEditingViewController::btnUndoPressed(Control*) {
    hideSubViewForbrushSet();
    if (canvasView->hasAvailableUndoOperation()) canvasView->undoButtonPressed();
    // Refreshed after the step, since one undo can use up the last undo operation and make a redo
    // available.
    checkUndoRedoButtonState();
}

void TNEditingViewController::btnRedoPressed(Control*) {
    hideSubViewForbrushSet();
    if (canvasView->hasAvailableRedoOperation()) canvasView->redoButtonPressed();
    checkUndoRedoButtonState();
}

void TNEditingViewController::checkUndoRedoButtonState() {
    // Without a canvas both buttons are disabled, so this may be called before one exists.
    undoButton->setEnabled(canvasView && canvasView->hasAvailableUndoOperation());
    redoButton->setEnabled(canvasView && canvasView->hasAvailableRedoOperation());
}

void TNEditingViewController::btnCompareTouchDown(Control*) {
    compareImageView->removeAllAnimations();
    // The canvas may have been zoomed or moved since the last press, so its frame is copied each
    // time. This needs both views to share one coordinate space.
    compareImageView->setFrame(canvasView->frame());
    compareImageView->setAlpha(1);
}

void TNEditingViewController::btnCompareTouchUp(Control*) {
    compareImageView->setAlpha(0);
}

void TNEditingViewController::btnFitPressed(Control*) {
    hideSubViewForbrushSet();
    // Pinching leaves the anchor point under the fingers, and the centre is where the anchor lies.
    // It has to go back to the middle first, or the centring below would put the photo off centre.
    canvasView->setAnchorPoint({0.5, 0.5});
    canvasView->setTransform(
        platform::graphics::AffineTransform::scale(flCanvasViewScaleToFit, flCanvasViewScaleToFit));
    // Centres in the holder's own bounds, so a holder raised for the recolour panel stays raised.
    if (subView) canvasView->setCenter({subView->bounds().width() / 2, subView->bounds().height() / 2});
}

// ---------------------------------------------------------------- recolour panel

std::optional<platform::graphics::Size> TNEditingViewController::colorPickerSize() {
    return recolorPanel ? std::optional(recolorPanel->bounds().size) : std::nullopt;
}

// The flag is not used. With no picker nothing is shown and the completion is not called.
void TNEditingViewController::presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool,
                                                 std::function<void()> completion) {
    if (picker) picker->presentSelfOnView(view(), true, std::move(completion));
}

void TNEditingViewController::colorSelectedFromRecolorPanel(const Color& color) {
    reColorColor = color;
}

void TNEditingViewController::recolorAlgorithmChangedTo(long index) {
    // Only 0 and 1 pass through; any other index falls back to 0, so 2 or -1 gives 0.
    recolorAlgoGL = (index == 0 || index == 1) ? static_cast<std::uint64_t>(index) : 0;
}

} // namespace tintora
