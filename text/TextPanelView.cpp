/*
 * Builds the text panel's controls in code, lays them out and passes taps, picks and slider moves
 * to a weakly held delegate, so they are dropped once it is gone. The owner pushes the current
 * font, colour and opacity back in through the setters. initialize has to run first, because the
 * setters use the strips and the slider without a null check. The page chosen by a tab is kept in
 * m_page, from which a later layout restores both the tab and the scroll position.
 */
#include "text/TextPanelView.h"

#include "text/StyleController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;

// Call it once, on a panel already owned by a shared_ptr: shared_from_this needs that owner, and a
// second call would add a second set of subviews.
void TextPanelView::initialize() {
    setBackgroundColor(ui::Color(0.08, 0.08, 0.08, 1));
    // The controls belong to the panel and hold these closures, so a strong pointer here would
    // form a cycle and the panel would never be freed.
    std::weak_ptr<TextPanelView> weak = std::static_pointer_cast<TextPanelView>(shared_from_this());
    auto makeButton = [&](const std::string& title, const std::string& id,
                          std::function<void(TextPanelView&)> action) {
        auto b = ui::Button::create(ui::ButtonType::Custom);
        b->setTitle(title);
        b->setTitleColor(ui::Color::white());
        b->setFont(Font::systemFont(14, platform::graphics::FontWeight::Semibold));
        b->accessibilityIdentifier = id;
        b->addTarget(
            [weak, action](ui::Control&) {
                if (auto self = weak.lock()) action(*self);
            },
            ui::ControlEventTouchUpInside);
        addSubview(b);
        return b;
    };
    // The new item opens straight in the text entry screen, as the keyboard button does.
    btnNewText = makeButton("New Text", "btnNewText", [](TextPanelView& p) {
        // The item is requested before the text entry screen, and the one locked pointer keeps the
        // delegate alive across both calls.
        if (auto d = p.m_delegate.lock()) {
            d->btnNewTextPressedOnStylePanel();
            d->btnKeyboardPressedOnStylePanel();
        }
    });
    btnKeyboard = makeButton("Keyboard", "btnKeyboard", [](TextPanelView& p) {
        if (auto d = p.m_delegate.lock()) d->btnKeyboardPressedOnStylePanel();
    });
    btnDone = makeButton("Done", "btnTextDone", [](TextPanelView& p) {
        if (auto d = p.m_delegate.lock()) d->btnDonePressedOnStylePanel();
    });

    viewToolBar = ui::View::create(ui::Rect(0, 28, bounds().width(), kToolBarHeight));
    viewToolBar->accessibilityIdentifier = "viewToolBar";
    addSubview(viewToolBar);
    scrollPages = ui::ScrollView::create();
    scrollPages->accessibilityIdentifier = "scrollPages";
    scrollPages->pagingEnabled = true;
    scrollPages->showsHorizontalScrollIndicator = false;
    // Only the tabs move between pages: a drag belongs to the strip or the slider under it.
    scrollPages->scrollEnabled = false;
    scrollPages->canCancelContentTouches = false;
    scrollPages->delaysContentTouches = false;
    if (auto pan = scrollPages->panGestureRecognizer()) pan->setEnabled(false);
    addSubview(scrollPages);

    // The frames given to the strips here are provisional; layoutSubviews replaces them with
    // page-sized ones.
    viewColStyle = StyleCollectionView::initWithFrame(ui::Rect(0, 0, 300, 48));
    viewColStyle->accessibilityIdentifier = "viewColStyle";
    viewColStyle->setStyleCollectionViewDelegate(std::static_pointer_cast<StyleCollectionViewDelegate>(
        std::static_pointer_cast<TextPanelView>(shared_from_this())));
    scrollPages->addSubview(viewColStyle);

    colorCollectionView = VRColorCollectionView::initWithFrame(ui::Rect(0, 0, 300, 36));
    colorCollectionView->accessibilityIdentifier = "viewColColor";
    colorCollectionView->setColorCollectionViewDelegate(std::static_pointer_cast<ColorCollectionViewDelegate>(
        std::static_pointer_cast<TextPanelView>(shared_from_this())));
    scrollPages->addSubview(colorCollectionView);

    sliderOpacity = ui::Slider::create();
    // The range stops at 0.1 rather than 0, so dragging the slider cannot make the text fully
    // transparent.
    sliderOpacity->setMinimumValue(0.1);
    sliderOpacity->setMaximumValue(1);
    sliderOpacity->setValue(1);
    sliderOpacity->accessibilityIdentifier = "sliderTextOpacity";
    auto thumb = ImageEffects::vrn_imageWithName("PE_seekbar_control", platform::foundation::Bundle::main());
    sliderOpacity->setThumbImage(thumb, ui::ControlStateNormal);
    sliderOpacity->setThumbImage(thumb, ui::ControlStateHighlighted);
    sliderOpacity->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                if (auto d = self->m_delegate.lock())
                    d->updateTextStyleOpacityValue(self->sliderOpacity->value());
        },
        ui::ControlEventValueChanged);
    scrollPages->addSubview(sliderOpacity);
    lblOpacity = ui::Label::create();
    lblOpacity->setText("Opacity");
    lblOpacity->setTextColor(ui::Color::white());
    lblOpacity->setFont(Font::systemFont(13));
    lblOpacity->accessibilityIdentifier = "lblOpacity";
    scrollPages->addSubview(lblOpacity);
    // Runs after viewToolBar and scrollPages exist, since it uses both. The tools then start
    // dimmed and locked until the owner enables them.
    setTuneToolBar();
    enableEditingTools(false);
    setNeedsLayout();
}

void TextPanelView::setTuneToolBar() {
    tabToolBar = VRNTabToolbar::initWithToolInfo<QuenbyTabToolbar>(
        std::vector<std::string>(std::begin(kTabTitles), std::end(kTabTitles)));
    tabToolBar->updateToolBarSize(bounds().width(), tabToolBar->frame().height());
    tabToolBar->setFrame(viewToolBar->bounds());
    tabToolBar->autoresizingMask = ui::FlexibleWidth;
    tabToolBar->accessibilityIdentifier = "tabToolBar";
    tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(
        std::static_pointer_cast<TextPanelView>(shared_from_this())));
    viewToolBar->addSubview(tabToolBar);
    tabToolBar->selectDefaultTool(0);
    // Only the tabs move between pages.
    scrollPages->scrollEnabled = false;
    scrollPages->setContentSize({3 * bounds().width(), scrollPages->bounds().height()});
}

void TextPanelView::layoutSubviews() {
    // A layout pass may come before initialize, when there are no controls to place.
    if (!btnNewText) return;
    const double w = bounds().width();
    const double bw = w / 3;
    btnNewText->setFrame(ui::Rect(0, 0, bw, 28));
    btnKeyboard->setFrame(ui::Rect(bw, 0, bw, 28));
    btnDone->setFrame(ui::Rect(2 * bw, 0, bw, 28));
    // The tab row is rebuilt only when the width changes; the rebuilt row then gets its selection
    // back from m_page.
    if (viewToolBar->frame().width() != w) {
        viewToolBar->setFrame(ui::Rect(0, 28, w, kToolBarHeight));
        // The bar centres its row in its width: built again for the new width.
        tabToolBar->updateToolBarSize(w, kToolBarHeight);
        tabToolBar->setFrame(viewToolBar->bounds());
        tabToolBar->changeSelectionToDefaultTool(long(m_page));
    }
    // Each page is one panel width; the tabs scroll between them.
    const double top = 28 + kToolBarHeight, pageHeight = std::max(1.0, bounds().height() - top);
    scrollPages->setFrame(ui::Rect(0, top, w, pageHeight));
    scrollPages->setContentSize({3 * w, pageHeight});
    // The font cells keep a readable height however tall the page is.
    const double stripHeight = std::min(48.0, pageHeight);
    viewColStyle->setFrame(ui::Rect(0, (pageHeight - stripHeight) / 2, w, stripHeight));
    colorCollectionView->setFrame(ui::Rect(w, 0, w, pageHeight));
    // Comes after the new frame because the strip's cell size is computed from its bounds.
    colorCollectionView->adjustRequriedThings();
    const double labelWidth = 64;
    lblOpacity->setFrame(ui::Rect(2 * w + 16, (pageHeight - 28) / 2, labelWidth, 28));
    // For a width of 360 the label starts at 736 and the slider at 808, 252 wide, which leaves 20
    // points at the right edge. Panels narrower than 109 get a slider 1 point wide.
    const double sliderX = 2 * w + 16 + labelWidth + 8;
    sliderOpacity->setFrame(
        ui::Rect(sliderX, (pageHeight - 28) / 2, std::max(1.0, 3 * w - 20 - sliderX), 28));
    // The offset is in points, so it goes stale when the width changes: page 2 sits at 720 for a
    // width of 360 but at 800 for 400. It is set without animation to keep the page still during
    // layout.
    scrollPages->setContentOffset({double(m_page) * w, 0}, false);
}

void TextPanelView::tabToolPressed(long index) {
    // Rejects a negative index before the cast to an unsigned page number.
    if (index < 0 || index >= long(std::size(kTabTitles))) return;
    // Stored before the animated scroll, so a layout during the animation already aims at the new
    // page.
    m_page = std::size_t(index);
    scrollPages->setContentOffset({double(index) * bounds().width(), 0}, true);
}

// Covers both strips, the slider and the keyboard button; New Text and Done stay usable, so an
// item can be added while nothing is editable. Missing controls are skipped.
void TextPanelView::enableEditingTools(bool enable) {
    m_toolsEnabled = enable;
    for (ui::ViewPtr v :
         std::initializer_list<ui::ViewPtr>{colorCollectionView, viewColStyle, sliderOpacity, btnKeyboard}) {
        if (!v) continue;
        v->setAlpha(enable ? 1 : 0.5);
        v->userInteractionEnabled = enable;
    }
    if (lblOpacity) lblOpacity->setAlpha(enable ? 1 : 0.5);
    if (btnKeyboard) btnKeyboard->setEnabled(enable);
}

// Blocks touches without dimming the button. isBtnNewTextEnabled reads the same flag, and reports
// false before initialize.
void TextPanelView::enableBtnNewText(bool enable) {
    if (btnNewText) btnNewText->userInteractionEnabled = enable;
}

bool TextPanelView::isBtnNewTextEnabled() const {
    return btnNewText && btnNewText->userInteractionEnabled;
}

void TextPanelView::setFont(const std::string& fontName) {
    viewColStyle->setSelectedFont(fontName);
}

void TextPanelView::reloadStyles() {
    viewColStyle->reloadData();
}

void TextPanelView::finishStyleSelectionWithIndex(std::int64_t index) {
    if (auto d = m_delegate.lock()) d->didSelectStyleAtIndex(index);
}

void TextPanelView::setUsedColor(std::int64_t colorIndex) {
    colorCollectionView->selectItem(colorIndex);
}

void TextPanelView::setUsedOpacity(double opacity) {
    sliderOpacity->setValue(opacity);
}

// The slider is the only store of the opacity; the panel keeps no copy.
double TextPanelView::getCurrentOpacity() const {
    return sliderOpacity->value();
}

void TextPanelView::clearSelection() {
    viewColStyle->deselectCell();
}

void TextPanelView::finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (auto d = m_delegate.lock()) d->didSelectColorWithColorProperty(property);
}

} // namespace tintora
