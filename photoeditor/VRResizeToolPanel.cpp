/*
 * Builds the crop panel and turns its controls into calls on one delegate. didCreate makes the
 * views, lays out the rows, configures the image strip and then adds the tab bar, in that order,
 * because the later steps read sizes set by the earlier ones. Choices from the tab bar and from
 * the strip meet in selectedRatioButtonNo, which either resets or looks up a ratio size. Rotate,
 * Reset and Skip go through handlers bound in makeAction. The delegate is held weakly and tested
 * before each call, so the panel also works without one.
 */
#include "photoeditor/VRResizeToolPanel.h"

#include "platform/ui/Device.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {
constexpr double kResizePanelRowHeight = 40;
constexpr double kResizePanelActionWidth = 52;
// The strip starts 4 points below the 40-point top row and ends at 44 + 48 = 92, which is exactly
// kPanelHeight. Change these together.
constexpr double kResizePanelStripTop = 44;
constexpr double kResizePanelStripHeight = 48;
constexpr double kPanelShade = 0.45;
} // namespace

// The position of a title is its index everywhere else: getRatioSizeFor must keep the same order,
// and index 0 must stay "Original" because selectedRatioButtonNo treats it as a reset.
const std::array<const char*, VRResizeToolPanel::kRatioCount>& VRResizeToolPanel::ratioTitles() {
    static const std::array<const char*, kRatioCount> titles = {"Original", "1:1", "4:5",  "4:3",  "2:1",
                                                                "5:7",      "7:4", "16:9", "9:16", "7:5",
                                                                "5:3",      "2:3", "3:2",  "3:4",  "3:5"};
    return titles;
}

Size VRResizeToolPanel::getRatioSizeFor(long index) {
    // Both tables start at index 2, so entry 0 belongs to "4:5". Index 7, "16:9", reads entry 5
    // and gives 1 by 0.5625; index 8, "9:16", gives 0.5625 by 1.
    static const double widths[13] = {0.8, 1, 1, 5.0 / 7, 1, 1, 0.5625, 1, 1, 2.0 / 3, 1, 0.75, 0.6};
    static const double heights[13] = {1, 0.75, 0.5, 1, 4.0 / 7, 0.5625, 1, 5.0 / 7, 0.6, 1, 2.0 / 3, 1, 1};
    // Index 0 has no ratio of its own and index 1 is "1:1", so both can share this answer with
    // out-of-range values; it also keeps the table reads below within bounds.
    if (index < 2 || index > 14) return {1, 1};
    return {widths[index - 2], heights[index - 2]};
}

VRResizeToolPanel::VRResizeToolPanel(const Rect& frame) : View(frame) {}

std::shared_ptr<VRResizeToolPanel> VRResizeToolPanel::initForParent(const ui::View& parent) {
    const Rect b = parent.bounds();
    // The frame is in the parent's coordinates: for a parent 600 high the panel starts at y = 508.
    // The caller still has to add the panel to the parent.
    return ui::make<VRResizeToolPanel>(Rect{0, b.height() - kPanelHeight, b.width(), kPanelHeight});
}

std::shared_ptr<ui::Button> VRResizeToolPanel::makeAction(const std::string& title, const std::string& action,
                                                          void (VRResizeToolPanel::*handler)()) {
    auto button = ui::Button::create();
    button->setTitle(title);
    button->setTitleColor(platform::graphics::Color::white());
    button->setFont(platform::graphics::Font::systemFont(13));
    button->accessibilityIdentifier = action;
    // The button is held by the panel and its handler refers back to the panel, so a strong
    // capture would keep both alive for ever. weak_from_this gives a usable pointer only once a
    // shared_ptr owns the panel, which is why buttons are made in didCreate and not in the
    // constructor.
    std::weak_ptr<ui::View> weak = weak_from_this();
    button->addTarget(
        [weak, handler](ui::Control&) {
            if (auto self = std::static_pointer_cast<VRResizeToolPanel>(weak.lock())) ((*self).*handler)();
        },
        ui::ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void VRResizeToolPanel::didCreate() {
    accessibilityIdentifier = "resizeToolPanle";
    // The ratio titles are a mid grey over the crop's dark surround, which lets a bright photo
    // show through once it reaches under the panel (a wide ratio on a tall photo): darkened by
    // this much, even white behind it leaves the titles their contrast.
    setBackgroundColor(platform::graphics::Color::white(0, kPanelShade));
    autoresizingMask = ui::FlexibleWidth | ui::FlexibleTopMargin;
    viewRatioContainer = ui::View::create();
    viewRatioContainer->accessibilityIdentifier = "viewRatioContainer";
    // Titles scrolled aside stay inside the strip, never under Rotate or Reset.
    viewRatioContainer->setClipsToBounds(true);
    addSubview(viewRatioContainer);
    colViewRatioContainer = VRNRatioButtonCollectionView::initWithFrame(
        Rect{0, kResizePanelStripTop, frame().width(), kResizePanelStripHeight});
    addSubview(colViewRatioContainer);
    btnRotate =
        makeAction("Rotate", "imageRotateClockWiseAction", &VRResizeToolPanel::imageRotateClockWiseAction);
    btnReset = makeAction("Reset", "resetAllAction", &VRResizeToolPanel::resetAllAction);
    btnSkip = makeAction("Skip", "skipAction", &VRResizeToolPanel::skipAction);
    // addRatioTabToolBar sizes the tab bar from viewRatioContainer, which has no useful size until
    // this call has run.
    layoutRows();
    adjustRatioButtonContainer();
    addRatioTabToolBar();
}

void VRResizeToolPanel::layoutRows() {
    const double W = bounds().width();
    btnRotate->setFrame(Rect{0, 0, kResizePanelActionWidth, kResizePanelRowHeight});
    // Three buttons share the row with the titles. At W = 320 Rotate takes 0 to 52, the titles 52
    // to 216, Reset 216 to 268 and Skip 268 to 320. The lower bound of 1 keeps the width positive
    // when the panel is 156 points wide or less.
    viewRatioContainer->setFrame(Rect{kResizePanelActionWidth, 0,
                                      std::max(1.0, W - 3 * kResizePanelActionWidth), kResizePanelRowHeight});
    btnReset->setFrame(
        Rect{W - 2 * kResizePanelActionWidth, 0, kResizePanelActionWidth, kResizePanelRowHeight});
    btnSkip->setFrame(Rect{W - kResizePanelActionWidth, 0, kResizePanelActionWidth, kResizePanelRowHeight});
    colViewRatioContainer->setFrame(Rect{0, kResizePanelStripTop, W, kResizePanelStripHeight});
}

// Repeats only the frames. The strip's insets and spacing keep the values worked out in
// adjustRatioButtonContainer until that is called again.
void VRResizeToolPanel::layoutSubviews() {
    layoutRows();
}

void VRResizeToolPanel::adjustRatioButtonContainer() {
    auto& strip = *colViewRatioContainer;
    strip.intNumberOfCells = kRatioCount;
    // shared_from_this gives a pointer to the View base, which is unrelated to the delegate type,
    // so it is cast down to the panel first and from there to the delegate.
    strip.setCustomDelegate(std::static_pointer_cast<VRNRatioButtonCollectionViewDelegate>(
        std::static_pointer_cast<VRResizeToolPanel>(shared_from_this())));
    const bool pad = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    const double a = pad ? 20 : 10;
    // The margin grows with the panel's width from a base at 320 points: a 375-point phone panel
    // gets 10 * 375 / 320, about 11.7, and a 768-point pad panel gets 48. The same value separates
    // the cells.
    const double c = a * bounds().width() / 320;
    strip.edgeInset = ui::EdgeInsets{0, c, 0, c};
    strip.sizeCell = {40, 40};
    strip.flSpaceBetweenCell = c;
    strip.alwaysBounceHorizontal = true;
    strip.deselectAll();
    strip.reloadData();
}

// Each call creates another bar and adds it to the container, so this belongs to the one-time
// setup in didCreate.
void VRResizeToolPanel::addRatioTabToolBar() {
    std::vector<std::string> titles(ratioTitles().begin(), ratioTitles().end());
    ratioTabBar = DZTabToolBar::initWithToolInfo<DZTabToolBar>(titles);
    ratioTabBar->accessibilityIdentifier = "ratioTabBar";
    const Size size = viewRatioContainer->bounds().size;
    ratioTabBar->updateToolBarSize(size.width, size.height);
    ratioTabBar->setFrame(viewRatioContainer->bounds());
    ratioTabBar->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    // Told only from here on: the default selection below reaches no delegate yet.
    ratioTabBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(
        std::static_pointer_cast<VRResizeToolPanel>(shared_from_this())));
    viewRatioContainer->addSubview(ratioTabBar);
    // Comes last, when the bar has its size and place. Should the selection report back to the
    // panel, selectedRatioButtonNo(0) needs colViewRatioContainer, which didCreate has made by
    // then.
    ratioTabBar->selectDefaultTool(0);
}

void VRResizeToolPanel::tabToolPressed(long index) {
    selectedRatioButtonNo(index);
}

// Common end point for the strip and, through tabToolPressed, the tab bar. Index 4, "2:1", sends 1
// by 0.5 to the delegate; index 0 sends no size, but asks for a reset and clears the strip's
// highlight.
void VRResizeToolPanel::selectedRatioButtonNo(std::int64_t index) {
    auto d = customDelegate();
    if (index == 0) {
        if (d) d->resetAllAction();
        colViewRatioContainer->deselectAll();
        return;
    }
    if (d) d->selectedRatioSize(getRatioSizeFor(long(index)));
}

void VRResizeToolPanel::imageRotateClockWiseAction() {
    if (auto d = customDelegate()) d->imageRotateClockWiseAction();
}

void VRResizeToolPanel::resetAllAction() {
    if (auto d = customDelegate()) d->resetAllAction();
    colViewRatioContainer->deselectAll();
}

void VRResizeToolPanel::skipAction() {
    if (auto d = customDelegate()) d->skipAction();
}

// Clears the highlight in both ratio controls, unlike resetAllAction, which clears only the strip
// and also calls the delegate.
void VRResizeToolPanel::deselectAllRatio() {
    colViewRatioContainer->deselectAll();
    ratioTabBar->deselectAllTools();
}

} // namespace tintora
