// The editor screen built in code: the bars, the mode buttons, the brush panel with its
// preview, the recolour panel and the canvas area.

#include "selectivecolor/TNEditingViewController.h"

#include "platform/ui/VisualEffectView.h"

namespace tintora {

using namespace platform::ui;
using platform::graphics::Color;

namespace {
// Lays out the editor's views from fixed point sizes and the root view's bounds, then connects the
// controls to the controller's action methods. loadView lets the base class make the root view
// before buildScene fills it. The recolour panel starts parked below its clip view and the brush
// panel starts hidden; the tool methods later slide or show these same views through the shared
// members. Wiring comes last, because every control has to exist before a target is added to it.
constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 100;
constexpr double kModeButtonSide = 46; // four buttons: 184 points in all
// Holds two rows: the slider from y 8 to 44 and the opacity buttons from y 50 to 86, which leaves
// 10 points below them.
constexpr double kBrushPanelHeight = 96;
// brushChange centres a circle as wide as the brush value in this box, so a value above 150 would
// reach past its edges.
constexpr double kPreviewBoxSide = 150;
// Used for both the clip view and the panel inside it. Equal heights let a shift of exactly 180
// take the panel fully out of the clip.
constexpr double kRecolorPanelHeight = 180;

// The disabled title is the same white at 35 percent, so checkUndoRedoButtonState only has to
// switch the enabled flag to fade Undo or Redo.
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

// ---------------------------------------------------------------- the scene

void TNEditingViewController::loadView() {
    // The base call comes first because buildScene reads the root view and its bounds.
    ViewController::loadView();
    buildScene();
}

// Width and height are read once here, and the frames below are plain numbers worked out from
// them; nothing in this method follows a later change of size.
void TNEditingViewController::buildScene() {
    auto root = view();
    root->setBackgroundColor(Color(0.1, 0.1, 0.1, 1));
    root->accessibilityIdentifier = "TNEditingViewController";
    const double W = root->bounds().width();
    const double H = root->bounds().height();

    TopView = View::create(Rect(0, 0, W, kTopBarHeight));
    TopView->accessibilityIdentifier = "TopView";
    visualEffectTopView = VisualEffectView::create(BlurEffectStyle::Dark, TopView->bounds());
    visualEffectTopView->accessibilityIdentifier = "visualEffectTopView";
    // The blur goes in before the buttons, since later subviews lie on top of earlier ones.
    TopView->addSubview(visualEffectTopView);
    btnBack = makeButton("btnBackPressed", "Back", Rect(8, 20, 56, 40));
    // The four middle buttons are placed from the centre line. With W = 414 they start at 97, 152,
    // 212 and 267.
    undoButton = makeButton("undoButton", "Undo", Rect(W / 2 - 110, 20, 50, 40));
    redoButton = makeButton("redoButton", "Redo", Rect(W / 2 - 55, 20, 50, 40));
    btnBrush = makeButton("brushAction", "Brush", Rect(W / 2 + 5, 20, 50, 40));
    btnFit = makeButton("btnFitPressed", "Fit", Rect(W / 2 + 60, 20, 40, 40));
    btnSave = makeButton("btnSavePressed", "Save", Rect(W - 64, 20, 56, 40));
    for (const auto& b : {btnBack, undoButton, redoButton, btnBrush, btnFit, btnSave})
        TopView->addSubview(b);
    root->addSubview(TopView);

    // The button hangs 10 points below the top bar, so it belongs to the root and not to the bar.
    // Its corner radius is half of 44, which makes it a circle.
    btnCompare = makeButton("btnCompare", "A|B", Rect(W - 54, kTopBarHeight + 10, 44, 44));
    btnCompare->setBackgroundColor(Color(0, 0, 0, 0.4));
    btnCompare->setCornerRadius(22);
    root->addSubview(btnCompare);

    BottomView = View::create(Rect(0, H - kBottomBarHeight, W, kBottomBarHeight));
    BottomView->accessibilityIdentifier = "BottomView";
    visualEffectBottomView = VisualEffectView::create(BlurEffectStyle::Dark, BottomView->bounds());
    visualEffectBottomView->accessibilityIdentifier = "visualEffectBottomView";
    BottomView->addSubview(visualEffectBottomView);
    // Centres the buttons in the bar: (100 - 46) / 2 = 27. Their x stays 0 until the spreading
    // loop below sets it.
    const double modeY = (kBottomBarHeight - kModeButtonSide) / 2;
    colorButton = makeButton("colorButton", "Color", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    grayButton = makeButton("grayButton", "Gray", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    reColorButton = makeButton("reColorButton", "Recolor", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    panButton = makeButton("panButton", "Move", Rect(0, modeY, kModeButtonSide, kModeButtonSide));
    // The spoken label has to be copied before the title is cleared; the other way round it would
    // be empty.
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton}) {
        // The mode buttons show their images (icon and caption); the title is their spoken name.
        b->accessibilityLabel = b->titleForState(ControlStateNormal);
        b->setTitle("");
        b->setImageContentMode(ContentMode::ScaleAspectFit);
        BottomView->addSubview(b);
    }
    // Spread evenly on a pad too (the phone layout step below does the same by formula).
    const double gap = (W - 4 * kModeButtonSide) / 4;
    // Half a gap at each end and a whole gap between buttons. With W = 320 the gap is (320 - 184)
    // / 4 = 34, the buttons start at 17, 97, 177 and 257, and the last ends at 303, again 17 from
    // the edge.
    double x = gap / 2;
    for (const auto& b : {colorButton, grayButton, reColorButton, panButton}) {
        Rect f = b->frame();
        f.origin.x = x;
        b->setFrame(f);
        x += kModeButtonSide + gap;
    }
    root->addSubview(BottomView);

    // The recolour panel slides inside this clip view, right above the bottom bar.
    recolorPanelContainerParent =
        View::create(Rect(0, H - kBottomBarHeight - kRecolorPanelHeight + 20, W, kRecolorPanelHeight));
    recolorPanelContainerParent->accessibilityIdentifier = "recolorPanelContainerParent";
    recolorPanelContainerParent->setClipsToBounds(true);
    recolorPanelContainerParent->setHidden(true);
    // Parked just below the clip view's visible area. showOrHideColorPanel slides it to y 0 and
    // back to this place.
    recolorPanelContainer = View::create(Rect(0, kRecolorPanelHeight, W, kRecolorPanelHeight));
    recolorPanelContainer->accessibilityIdentifier = "recolorPanelContainer";
    recolorPanelContainerParent->addSubview(recolorPanelContainer);
    root->addSubview(recolorPanelContainerParent);
    // The clip view reaches 20 points into the bottom bar: with H = 568 it spans 308 to 488 and
    // the bar starts at 468. Raising the bar keeps that strip behind it.
    root->bringSubviewToFront(BottomView);

    // Ends 10 points above the bottom bar; with H = 568 it runs from 362 to 458. It joins the root
    // after the recolour panel and so covers it where the two overlap.
    subViewForBrushButton =
        View::create(Rect(10, H - kBottomBarHeight - kBrushPanelHeight - 10, W - 20, kBrushPanelHeight));
    subViewForBrushButton->accessibilityIdentifier = "subViewForBrushButton";
    subViewForBrushButton->setBackgroundColor(Color(0.15, 0.15, 0.15, 0.95));
    subViewForBrushButton->setHidden(true);
    BrushSlider = Slider::create(Rect(16, 8, W - 52, 36));
    BrushSlider->accessibilityIdentifier = "BrushSlider";
    subViewForBrushButton->addSubview(BrushSlider);
    // A quarter of the panel's width less 16 points at each side. With W = 320 each column is 67
    // wide and each button 59, starting at 16, 83, 150 and 217.
    const double opacityWidth = (W - 20 - 32) / 4;
    // Left to right from the lightest stroke: tag 1 (brush80) to tag 4 (brush20).
    brush80 = makeButton("brush80", "3%", Rect(16, 50, opacityWidth - 8, 36));
    brush60 = makeButton("brush60", "3%", Rect(16 + opacityWidth, 50, opacityWidth - 8, 36));
    brush40 = makeButton("brush40", "30%", Rect(16 + 2 * opacityWidth, 50, opacityWidth - 8, 36));
    brush20 = makeButton("brush20", "90%", Rect(16 + 3 * opacityWidth, 50, opacityWidth - 8, 36));
    // opacityChange picks the opacity by these tags, and addBrushBorder lists the buttons in the
    // same order, so all three must change together.
    brush80->tag = 1;
    brush60->tag = 2;
    brush40->tag = 3;
    brush20->tag = 4;
    for (const auto& b : {brush80, brush60, brush40, brush20})
        subViewForBrushButton->addSubview(b);
    root->addSubview(subViewForBrushButton);

    effectViewBrushSizeAdjust =
        VisualEffectView::create(BlurEffectStyle::Dark, Rect(0, 0, kPreviewBoxSide, kPreviewBoxSide));
    effectViewBrushSizeAdjust->accessibilityIdentifier = "effectViewBrushSizeAdjust";
    root->addSubview(effectViewBrushSizeAdjust);

    // Actions, as the scene wires them.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Turns a member function into a control target. The controller is held weakly, so a control
    // neither keeps the screen alive nor calls into one that has gone. The static cast holds
    // because the weak pointer is taken from this very object.
    auto wire = [weak](const std::shared_ptr<Control>& control, unsigned events,
                       void (TNEditingViewController::*action)(Control*)) {
        control->addTarget(
            [weak, action](Control& sender) {
                if (auto vc = std::static_pointer_cast<TNEditingViewController>(weak.lock()))
                    ((*vc).*action)(&sender);
            },
            events);
    };
    wire(colorButton, ControlEventTouchUpInside, &TNEditingViewController::colorAction);
    wire(grayButton, ControlEventTouchUpInside, &TNEditingViewController::grayAction);
    wire(reColorButton, ControlEventTouchUpInside, &TNEditingViewController::reColor);
    wire(panButton, ControlEventTouchUpInside, &TNEditingViewController::panAndZoomAction);
    wire(btnBrush, ControlEventTouchUpInside, &TNEditingViewController::brushAction);
    wire(BrushSlider, ControlEventValueChanged, &TNEditingViewController::brushChange);
    // A drag may end on the slider, off it or by cancellation; all three must reach
    // brushsliderEnd.
    wire(BrushSlider, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::brushsliderEnd);
    for (const auto& b : {brush80, brush60, brush40, brush20})
        wire(b, ControlEventTouchUpInside, &TNEditingViewController::opacityChange);
    wire(undoButton, ControlEventTouchUpInside, &TNEditingViewController::btnUndoPressed);
    wire(redoButton, ControlEventTouchUpInside, &TNEditingViewController::btnRedoPressed);
    wire(btnCompare, ControlEventTouchDown, &TNEditingViewController::btnCompareTouchDown);
    // The photo comparison lasts as long as the press, so each way a press can end has to take it
    // down again.
    wire(btnCompare, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel,
         &TNEditingViewController::btnCompareTouchUp);
    wire(btnFit, ControlEventTouchUpInside, &TNEditingViewController::btnFitPressed);
    wire(btnSave, ControlEventTouchUpInside, &TNEditingViewController::btnSavePressed);
    wire(btnBack, ControlEventTouchUpInside, &TNEditingViewController::btnBackPressed);
}

} // namespace tintora
