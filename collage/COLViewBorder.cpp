/*
 * Runs the collage border panel: two tabs slide between a shared slider and a strip of background
 * swatches, and an edit is stored before the delegate hears of it. The buttons' selected flags are
 * the panel's state: they decide which tab shows, which value the slider edits and where the pill
 * sits. A swatch tap travels from the strip to the panel through a second delegate and lands in
 * the same values object as the slider's edits. Handlers are wired at creation, while whatever
 * depends on frames waits for the first layout pass.
 */
#include "collage/COLViewBorder.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

constexpr double kBorderPanelSlideSeconds = 0.3;
constexpr double kBorderPanelDimmedAlpha = 0.1;

// Blocks touches and dims the button together, so it looks as inactive as it is. Actions sent from
// code do not pass through this switch.
void borderPanelEnable(const std::shared_ptr<ui::Button>& b, bool enabled) {
    if (!b) return;
    b->userInteractionEnabled = enabled;
    b->setAlpha(enabled ? 1.0 : kBorderPanelDimmedAlpha);
}

std::shared_ptr<ui::Button> borderPanelButton(const std::string& title, const std::string& identifier) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->setTitleColor(Color::fromBytes(120, 120, 120));
    b->setTitleColor(Color::black(), ui::ControlStateSelected);
    b->accessibilityIdentifier = identifier;
    return b;
}

} // namespace

// ---- COLColorCollectionView

std::string COLColorCollectionView::getColorPropertiesFilePath() const {
    return platform::foundation::Bundle::main().pathForResource("COLColorProperties", "plist");
}

// The old ring is hidden before the new one is shown. When the selected swatch is tapped again
// both arguments are the same cell, and the reverse order would leave it without a ring. The
// ring's colour comes from selectedCell, so callers set that first.
void COLColorCollectionView::updateSelectedCell(const std::shared_ptr<TNColorCell>& cell,
                                                const std::shared_ptr<TNColorCell>& previous) {
    if (previous) previous->viewSelection->setHidden(true);
    if (cell) {
        cell->viewSelection->setHidden(false);
        cell->viewSelection->setBorderColor(selectedCell == 0 ? Color::black() : Color::white());
    }
}

std::shared_ptr<ui::CollectionViewCell>
COLColorCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView*, const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<TNColorCell>(dequeueReusableCell(kCellIdentifier, ip));
    if (!cell) return dequeueReusableCell(kCellIdentifier, ip);
    const auto row = static_cast<std::size_t>(ip.item);
    if (row < arrCellColor.size()) cell->setBackgroundColor(arrCellColor[row]);
    cell->accessibilityIdentifier = "TNColorCell" + std::to_string(row);
    cell->imgView->setHidden(true);
    // The ring is set or cleared each time a cell is handed out, because a reused cell still
    // carries the look of its former swatch. This also restores the ring when the selected swatch
    // scrolls back into view.
    if (static_cast<std::int64_t>(row) == selectedCell) {
        updateSelectedCell(cell, nullptr);
        previousSelection = cell;
    } else {
        cell->viewSelection->setHidden(true);
    }
    return cell;
}

void COLColorCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView*,
                                                                    const ui::IndexPath& ip) {
    const std::int64_t row = ip.item;
    // Guards the colour lookup at the end of this method against an index outside the palette.
    if (row < 0 || row >= static_cast<std::int64_t>(arrCellColor.size())) return;
    selectedCell = row;
    // The result may be null, which the ring update accepts; the ring is then drawn when the cell
    // is next prepared.
    auto cell = std::dynamic_pointer_cast<TNColorCell>(cellForItemAtIndexPath(ip));
    auto old = previousSelection;
    previousSelection = cell;
    updateSelectedCell(cell, old);
    scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPosition::CenteredHorizontally, true);
    if (auto d = colColorCollectionDelegate())
        d->coloSelectedAtIndex(row, arrCellColor[static_cast<std::size_t>(row)]);
}

// ---- COLCustomBorber

void COLCustomBorber::draw(platform::graphics::DrawingContext& ctx, const ui::Rect& rect) {
    ctx.clearRect(rect);
    // The outline is measured from the bounds and not from rect, so redrawing only a part of the
    // view keeps its shape.
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    platform::graphics::BezierPath path;
    path.moveTo({8, 8});
    path.lineTo({w - 8, 8});
    path.lineTo({w - 8, h - 8});
    path.lineTo({8, h - 8});
    path.lineTo({8, 8});
    path.close();
    ctx.setFillColor(Color::clear());
    ctx.setStrokeColor(Color::fromBytes(37, 186, 162));
    // A stroke is centred on its path, so 8 points of width on a path 8 points in cover the band
    // from 4 to 12 points inside each edge.
    ctx.setLineWidth(8);
    ctx.fillPath(path);
    ctx.strokePath(path);
}

// ---- COLViewBorder

void COLViewBorder::didCreate() {
    View::didCreate();
    setBackgroundColor(Color::fromBytes(242, 242, 242));
    // Slid-away swatches must not show under the slider.
    setClipsToBounds(true);
    viewTopBar = ui::View::create();
    addSubview(viewTopBar);
    btnAdjust = borderPanelButton("Adjust", "btnAdjust");
    btnColors = borderPanelButton("Colors", "btnColors");
    btnAdjust->setSelected(true);
    viewTopBar->addSubview(btnAdjust);
    viewTopBar->addSubview(btnColors);

    viewAdjustPanel = ui::View::create();
    viewAdjustPanel->accessibilityIdentifier = "viewAdjustPanel";
    addSubview(viewAdjustPanel);
    btnBorder = borderPanelButton("Border", "btnBorder");
    btnPadding = borderPanelButton("Padding", "btnPadding");
    btnCornerRadius = borderPanelButton("Corner", "btnCornerRadius");
    for (const auto& b : {btnBorder, btnPadding, btnCornerRadius})
        viewAdjustPanel->addSubview(b);
    slider = ui::Slider::create();
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->accessibilityIdentifier = "slider";
    viewAdjustPanel->addSubview(slider);
    // The panel opens with Border chosen, so the slider moves something from the first drag
    // (on a grid of several photos no mode presses a value button).
    btnBorder->setSelected(true);
    slider->setValue(static_cast<float>(m_borderValues->border));

    colColorPicker = COLColorCollectionView::initWithFrame({0, 0, 320, 60});
    colColorPicker->setBackgroundColor(Color::clear());
    colColorPicker->accessibilityIdentifier = "colColorPicker";
    addSubview(colColorPicker);

    // The panel owns the buttons and the buttons own their handlers, so a strong pointer here
    // would form a cycle and keep the panel alive for good. Each handler locks the weak pointer
    // and does nothing once the panel is gone.
    std::weak_ptr<View> weak = shared_from_this();
    auto self = [weak] { return std::dynamic_pointer_cast<COLViewBorder>(weak.lock()); };
    auto on = [self](const std::shared_ptr<ui::Button>& b, void (COLViewBorder::*fn)()) {
        b->addTarget(
            [self, fn](ui::Control&) {
                if (auto s = self()) ((*s).*fn)();
            },
            ui::ControlEventTouchUpInside);
    };
    on(btnAdjust, &COLViewBorder::btnAdjustPressed);
    on(btnColors, &COLViewBorder::btnColorPressed);
    on(btnBorder, &COLViewBorder::btnBorderPressed);
    on(btnPadding, &COLViewBorder::btnPaddingPressed);
    on(btnCornerRadius, &COLViewBorder::btnCornerRadiusPressed);
    slider->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->slideValueChanged();
        },
        ui::ControlEventValueChanged);
    // The strip keeps this delegate as a weak pointer, so handing it the panel creates no
    // ownership cycle.
    colColorPicker->setColColorCollectionDelegate(
        std::dynamic_pointer_cast<COLViewBorder>(shared_from_this()));
}

void COLViewBorder::layoutSubviews() {
    View::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Tabs, mode buttons and slider fit the panel's height with the slider's thumb whole.
    viewTopBar->setFrame({0, 0, w, 36});
    btnAdjust->setFrame({w / 2 - 110, 4, 100, 28});
    btnColors->setFrame({w / 2 + 10, 4, 100, 28});
    // The area below the tabs is clamped at zero, so a panel shorter than 36 points does not
    // produce a negative height.
    const double areaH = std::max(0.0, h - 36);
    viewAdjustPanel->setFrame({0, 36, w, areaH});
    // Three equal buttons share the width left after four gaps of 10. At a width of 340 each is
    // 100 wide, starting at 10, 120 and 230.
    const double bw = (w - 40) / 3;
    btnBorder->setFrame({10, 2, bw, 26});
    btnPadding->setFrame({20 + bw, 2, bw, 26});
    btnCornerRadius->setFrame({30 + 2 * bw, 2, bw, 26});
    slider->setFrame({20, 32, w - 40, 30});
    colColorPicker->setFrame({0, 36 + std::max(0.0, (areaH - 50) / 2), w, 50});
    // The pill copies the Adjust button's frame, which is first set in this method, so it cannot
    // be built in didCreate. Its presence also marks that the first layout is done.
    if (!m_viewSelection) {
        // The panel opens on the Adjust tab: the pill under Adjust, the swatches slid away.
        m_viewSelection = ui::View::create(btnAdjust->frame());
        m_viewSelection->setBackgroundColor(Color::white());
        m_viewSelection->setCornerRadius(btnAdjust->frame().size.height / 2);
        // Index 0 puts the pill behind both tab buttons, so their titles stay readable on top of
        // it.
        btnAdjust->superview()->insertSubview(m_viewSelection, 0);
        showSwatches(false, false);
    } else {
        m_viewSelection->setFrame(btnAdjust->isSelected() ? btnAdjust->frame() : btnColors->frame());
        // The slide distance depends on the panel's height, so hidden swatches are pushed out
        // again after each layout.
        if (!btnColors->isSelected()) showSwatches(false, false);
    }
}

// Without animation the completion runs before this returns; with it, once the slide ends, whether
// or not it finished. A null view returns at once and the completion is not called.
void COLViewBorder::show(bool shown, const ui::ViewPtr& view, bool animated,
                         std::function<void()> completion) {
    if (!view) return;
    const auto target = shown
                            ? platform::graphics::AffineTransform::identity()
                            : platform::graphics::AffineTransform::translation(0, view->frame().size.height);
    if (!animated) {
        view->setTransform(target);
        if (completion) completion();
        return;
    }
    ui::View::animateWithDuration(
        kBorderPanelSlideSeconds, [view, target] { view->setTransform(target); },
        [completion](bool) {
            if (completion) completion();
        });
}

void COLViewBorder::showSwatches(bool shown, bool animated) {
    // Centre and bounds are used because a frame includes the current transform, which would skew
    // the distance once the row has slid. In a panel 100 high, a row 50 high with its top at 43
    // moves down by the larger of 50 and 57, so 57.
    if (!colColorPicker) return;
    // Down past the panel's bottom edge, wherever the row sits in the panel.
    const double top = colColorPicker->center().y - colColorPicker->bounds().height() / 2;
    const auto target = shown ? platform::graphics::AffineTransform::identity()
                              : platform::graphics::AffineTransform::translation(
                                    0, std::max(colColorPicker->bounds().height(), bounds().height() - top));
    auto picker = colColorPicker;
    if (animated)
        ui::View::animateWithDuration(kBorderPanelSlideSeconds,
                                      [picker, target] { picker->setTransform(target); });
    else
        picker->setTransform(target);
}

void COLViewBorder::btnAdjustPressed() {
    if (btnAdjust->isSelected()) return;
    // The flags change before the slides start because layoutSubviews reads them, and a layout
    // pass during the animation must already see the new tab.
    btnAdjust->setSelected(true);
    btnColors->setSelected(false);
    showSwatches(false, true);
    show(true, viewAdjustPanel, true);
    auto pill = m_viewSelection;
    const auto frame = btnAdjust->frame();
    // The pill does not exist until the first layout, so a tab switched earlier only changes the
    // flags and transforms; that layout then places things by the flags.
    if (pill)
        ui::View::animateWithDuration(kBorderPanelSlideSeconds, [pill, frame] { pill->setFrame(frame); });
}

void COLViewBorder::btnColorPressed() {
    if (btnColors->isSelected()) return;
    btnColors->setSelected(true);
    btnAdjust->setSelected(false);
    show(false, viewAdjustPanel, true);
    showSwatches(true, true);
    auto pill = m_viewSelection;
    const auto frame = btnColors->frame();
    if (pill)
        ui::View::animateWithDuration(kBorderPanelSlideSeconds, [pill, frame] { pill->setFrame(frame); });
}

// Loads the slider with the chosen value and leaves exactly one of the three buttons selected,
// which slideValueChanged relies on to know what it edits. Pressing the selected button again
// changes nothing.
void COLViewBorder::selectValueButton(const std::shared_ptr<ui::Button>& button, double value) {
    if (button->isSelected()) return;
    slider->setValue(static_cast<float>(value));
    for (const auto& b : {btnBorder, btnPadding, btnCornerRadius})
        b->setSelected(b == button);
}

void COLViewBorder::btnBorderPressed() {
    selectValueButton(btnBorder, m_borderValues->border);
}
void COLViewBorder::btnPaddingPressed() {
    selectValueButton(btnPadding, m_borderValues->padding);
}
void COLViewBorder::btnCornerRadiusPressed() {
    selectValueButton(btnCornerRadius, m_borderValues->cornerRadius);
}

void COLViewBorder::slideValueChanged() {
    const double v = static_cast<double>(static_cast<float>(slider->value()));
    auto d = borderDelegate();
    if (btnBorder->isSelected()) {
        // The value is stored before the delegate is told, so a delegate that reads borderValues
        // sees the new number. With no delegate the edit is still kept.
        m_borderValues->border = v;
        if (d) d->slilderBorderChanged(v);
    } else if (btnPadding->isSelected()) {
        m_borderValues->padding = v;
        if (d) d->sliderPaddingChanged(v);
    } else if (btnCornerRadius->isSelected()) {
        m_borderValues->cornerRadius = v;
        if (d) d->sliderCornerRadiusChanged(v);
    }
}

void COLViewBorder::setBorderValues(const COLViewBorderValuePtr& values) {
    if (!values) return;
    // The caller's object is shared, not copied: later slider moves and swatch taps write straight
    // into it. Null is ignored and the former values stay.
    m_borderValues = values;
    // The slider shows one value at a time, so only the selected button's value is loaded; the
    // others are read when their button is pressed.
    if (btnBorder->isSelected())
        slider->setValue(static_cast<float>(values->border));
    else if (btnPadding->isSelected())
        slider->setValue(static_cast<float>(values->padding));
    else if (btnCornerRadius->isSelected())
        slider->setValue(static_cast<float>(values->cornerRadius));
    colColorPicker->selectItemAtPosition(values->colorIndex, false);
    if (auto d = borderDelegate()) d->sliderAllValueChanged(values);
}

void COLViewBorder::setBorderViewMode(std::int64_t mode) {
    m_borderViewMode = mode;
    // Every button is enabled first, so nothing disabled by an earlier mode stays that way. Going
    // from mode 3 to mode 1, Padding comes back and only Corner remains dimmed.
    for (const auto& b : {btnBorder, btnPadding, btnCornerRadius})
        borderPanelEnable(b, true);
    switch (mode) {
    case 1:
        borderPanelEnable(btnCornerRadius, false);
        break;
    case 2:
        borderPanelEnable(btnPadding, false);
        break;
    case 3:
        borderPanelEnable(btnPadding, false);
        borderPanelEnable(btnCornerRadius, false);
        break;
    default:
        // Other modes leave all three buttons enabled and keep the current choice, so they skip
        // the press below.
        return;
    }
    // Pressing Border, which no mode disables, moves the slider off a button that may just have
    // been switched off. If Border is already selected the press has no effect.
    btnBorder->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

void COLViewBorder::coloSelectedAtIndex(std::int64_t index, const Color& color) {
    // Index and colour are written together before the delegate call, so the pair in the shared
    // values always matches what the delegate receives.
    m_borderValues->colorIndex = index;
    m_borderValues->color = color;
    if (auto d = borderDelegate()) d->colorChanged(color, index);
}

} // namespace tintora
