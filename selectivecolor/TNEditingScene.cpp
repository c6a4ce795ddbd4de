/*
 * Lays out the selective-colour editor in code with absolute frames and stores every view it makes
 * in the shared `TNEditingOutlets` record. `build` comes first: it creates the bars, buttons and
 * panels from the root's current size and stacks them, with nothing hooked up to respond to taps.
 * `fitUnderNotch` and `adjustBottomToolsPosition` then only move or stretch the frames found in
 * that record, so both need a built scene. No constraints are set up here, so a new width or inset
 * has to be applied by changing frames.
 */
#include "selectivecolor/TNEditingScene.h"

#include "platform/ui/VisualEffectView.h"

#include <algorithm>
#include <utility>

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;

namespace {
constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 100;
constexpr double kModeButtonSide = 46; // four buttons: 184 points in all
constexpr double kBrushPanelHeight = 96;
constexpr double kPreviewBoxSide = 150;
// Serves both as the height of the clip view and as the panel's starting offset inside it; the two
// must match for the panel to start fully out of sight.
constexpr double kRecolorPanelHeight = 180;

std::shared_ptr<Button> makeButton(const std::string& identifier, const std::string& title,
                                   const Rect& frame) {
    auto b = Button::create(ButtonType::Custom, frame);
    b->accessibilityIdentifier = identifier;
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->setTitleColor(Color(1, 1, 1, 0.35), ControlStateDisabled);
    return b;
}
} // namespace

// The root must already have its final size, since its bounds are read once and turned into fixed
// numbers. A second call would add a second set of views on top of the first and leave the record
// pointing only at the new ones.
void TNEditingScene::build(TNEditingOutlets& o, View& root) {
    root.setBackgroundColor(Color(0.1, 0.1, 0.1, 1));
    root.accessibilityIdentifier = "TNEditingViewController";
    const double W = root.bounds().width();
    const double H = root.bounds().height();

    o.TopView = View::create(Rect(0, 0, W, kTopBarHeight));
    o.TopView->accessibilityIdentifier = "TopView";
    o.visualEffectTopView = VisualEffectView::create(BlurEffectStyle::Dark, o.TopView->bounds());
    o.visualEffectTopView->accessibilityIdentifier = "visualEffectTopView";
    o.TopView->addSubview(o.visualEffectTopView);
    o.btnBack = makeButton("btnBackPressed", "Back", Rect(8, 20, 56, 40));
    o.undoButton = makeButton("undoButton", "Undo", Rect(W / 2 - 110, 20, 50, 40));
    o.redoButton = makeButton("redoButton", "Redo", Rect(W / 2 - 55, 20, 50, 40));
    o.btnBrush = makeButton("brushAction", "Brush", Rect(W / 2 + 5, 20, 50, 40));
    o.btnFit = makeButton("btnFitPressed", "Fit", Rect(W / 2 + 60, 20, 40, 40));
    o.btnSave = makeButton("btnSavePressed", "Save", Rect(W - 64, 20, 56, 40));
    for (const auto& b : {o.btnBack, o.undoButton, o.redoButton, o.btnBrush, o.btnFit, o.btnSave})
        o.TopView->addSubview(b);
    root.addSubview(o.TopView);

    o.btnCompare = makeButton("btnCompare", "A|B", Rect(W - 54, kTopBarHeight + 10, 44, 44));
    o.btnCompare->setBackgroundColor(Color(0, 0, 0, 0.4));
    // Half of the 44-point side, which makes the square button a circle.
    o.btnCompare->setCornerRadius(22);
    root.addSubview(o.btnCompare);

    o.BottomView = View::create(Rect(0, H - kBottomBarHeight, W, kBottomBarHeight));
    o.BottomView->accessibilityIdentifier = "BottomView";
    o.visualEffectBottomView = VisualEffectView::create(BlurEffectStyle::Dark, o.BottomView->bounds());
    o.visualEffectBottomView->accessibilityIdentifier = "visualEffectBottomView";
    o.BottomView->addSubview(o.visualEffectBottomView);
    // Centres the buttons in the bar: (100 - 46) / 2 = 27. Their x of 0 is a placeholder until the
    // spreading loop below.
    const double modeY = (kBottomBarHeight - kModeButtonSide) / 2;
    o.colorButton = makeButton("colorButton", "Color", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    o.grayButton = makeButton("grayButton", "Gray", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    o.reColorButton =
        makeButton("reColorButton", "Recolor", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    o.panButton = makeButton("panButton", "Move", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    for (const auto& b : {o.colorButton, o.grayButton, o.reColorButton, o.panButton}) {
        // The mode buttons show their images (icon and caption); the title is their spoken name.
        b->accessibilityLabel = b->titleForState(ControlStateNormal);
        // The title may be blanked only after the label has been taken from it; the other way
        // round the button would lose its spoken name.
        b->setTitle("");
        b->setImageContentMode(ContentMode::ScaleAspectFit);
        o.BottomView->addSubview(b);
    }
    // Spread evenly on a pad too (the phone layout step below does the same by formula).
    const double gap = (W - 4 * kModeButtonSide) / 4;
    // Half a gap at each edge and a full one between buttons: at W = 320 the gap is 34, the
    // buttons start at 17, 97, 177 and 257, and the last ends at 303, again 17 from the edge.
    double x = gap / 2;
    for (const auto& b : {o.colorButton, o.grayButton, o.reColorButton, o.panButton}) {
        Rect f = b->frame();
        f.origin.x = x;
        b->setFrame(f);
        x += kModeButtonSide + gap;
    }
    root.addSubview(o.BottomView);

    // The recolour panel slides inside this clip view, right above the bottom bar.
    o.recolorPanelContainerParent =
        View::create(Rect(0, H - kBottomBarHeight - kRecolorPanelHeight + 20, W, kRecolorPanelHeight));
    o.recolorPanelContainerParent->accessibilityIdentifier = "recolorPanelContainerParent";
    o.recolorPanelContainerParent->setClipsToBounds(true);
    o.recolorPanelContainerParent->setHidden(true);
    // Starts exactly one panel height down, just past the clip's lower edge, so unhiding the
    // parent alone shows nothing until this view is moved up.
    o.recolorPanelContainer = View::create(Rect(0, kRecolorPanelHeight, W, kRecolorPanelHeight));
    o.recolorPanelContainer->accessibilityIdentifier = "recolorPanelContainer";
    o.recolorPanelContainerParent->addSubview(o.recolorPanelContainer);
    root.addSubview(o.recolorPanelContainerParent);
    // The clip view reaches 20 points below the bar's top edge and was added after the bar, so the
    // bar has to be raised again to cover that strip. The brush panel and preview box are added
    // later and stay above both.
    root.bringSubviewToFront(o.BottomView);

    o.subViewForBrushButton =
        View::create(Rect(10, H - kBottomBarHeight - kBrushPanelHeight - 10, W - 20, kBrushPanelHeight));
    o.subViewForBrushButton->accessibilityIdentifier = "subViewForBrushButton";
    o.subViewForBrushButton->setBackgroundColor(Color(0.15, 0.15, 0.15, 0.95));
    o.subViewForBrushButton->setHidden(true);
    o.BrushSlider = Slider::create(Rect(16, 8, W - 52, 36));
    o.BrushSlider->accessibilityIdentifier = "BrushSlider";
    o.subViewForBrushButton->addSubview(o.BrushSlider);
    // The panel is W - 20 wide with 16 points kept free on either side. At W = 320 each slot is 67
    // points, holding a 59-point button and 8 points of space.
    const double opacityWidth = (W - 20 - 32) / 4;
    // Left to right from the lightest stroke: tag 1 (o.brush80) to tag 4 (o.brush20).
    o.brush80 = makeButton("brush80", "3%", Rect(16, 50, opacityWidth - 8, 36));
    o.brush60 = makeButton("brush60", "3%", Rect(16 + opacityWidth, 50, opacityWidth - 8, 36));
    o.brush40 = makeButton("brush40", "30%", Rect(16 + 2 * opacityWidth, 50, opacityWidth - 8, 36));
    o.brush20 = makeButton("brush20", "90%", Rect(16 + 3 * opacityWidth, 50, opacityWidth - 8, 36));
    o.brush80->tag = 1;
    o.brush60->tag = 2;
    o.brush40->tag = 3;
    o.brush20->tag = 4;
    for (const auto& b : {o.brush80, o.brush60, o.brush40, o.brush20})
        o.subViewForBrushButton->addSubview(b);
    root.addSubview(o.subViewForBrushButton);

    o.effectViewBrushSizeAdjust =
        VisualEffectView::create(BlurEffectStyle::Dark, Rect(0, 0, kPreviewBoxSide, kPreviewBoxSide));
    o.effectViewBrushSizeAdjust->accessibilityIdentifier = "effectViewBrushSizeAdjust";
    root.addSubview(o.effectViewBrushSizeAdjust);
}

// Adds to the current frames rather than computing them afresh, so it must run once per built
// scene; a second run would shift everything again.
void TNEditingScene::fitUnderNotch(TNEditingOutlets& o, double safeTop) {
    auto grow = [](const ViewPtr& v, double dy, double dh) {
        Rect f = v->frame();
        f.origin.y += dy;
        f.size.height += dh;
        v->setFrame(f);
    };
    grow(o.visualEffectTopView, 0, 44);
    // The top bar's buttons come out from under the notch into the safe area.
    grow(o.TopView, 0, 44);
    // The buttons already sit 20 points down, so only the excess counts: a safeTop of 47 moves
    // them by 27, to y = 47. The clamp keeps a smaller inset from pulling them upwards.
    const double belowNotch = std::max(0.0, safeTop - 20);
    for (const auto& b : {o.btnBack, o.undoButton, o.redoButton, o.btnBrush, o.btnFit, o.btnSave})
        if (b) grow(b, belowNotch, 0);
    // Moving up by as much as it grows keeps the bar's lower edge on the bottom of the screen,
    // while its buttons rise with its top edge. The recolour clip view moves by the same 34 and so
    // keeps its 20-point overlap.
    grow(o.BottomView, -34, 34);
    grow(o.visualEffectBottomView, 0, 34);
    grow(o.recolorPanelContainerParent, -34, 0);
    grow(o.recolorPanelContainer, 0, 34);
    Rect c = o.btnCompare->frame();
    c.origin.y += 44;
    c.size.height = c.size.width;
    o.btnCompare->setFrame(c);
    grow(o.subViewForBrushButton, 44, 0);
}

void TNEditingScene::adjustBottomToolsPosition(TNEditingOutlets& o, double width) {
    // The 184 is four times `kModeButtonSide` and has to change with it, or the result no longer
    // matches the spacing made in `build`.
    const double gap = (width - 184) / 4;
    Rect f = o.colorButton->frame();
    f.origin.x = gap / 2;
    o.colorButton->setFrame(f);
    // Order matters: each button is placed from the frame its left neighbour has just been given,
    // so the pairs must run left to right.
    for (auto [prev, next] :
         {std::pair{o.colorButton, o.grayButton}, std::pair{o.grayButton, o.reColorButton},
          std::pair{o.reColorButton, o.panButton}}) {
        Rect g = next->frame();
        g.origin.x = prev->frame().origin.x + prev->frame().width() + gap;
        next->setFrame(g);
    }
}

} // namespace tintora
