#include "text/TextPanelView.h"

#include "text/StyleController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;

void TextPanelView::initialize() {
    setBackgroundColor(ui::Color(0.08, 0.08, 0.08, 1));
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

    for (std::size_t i = 0; i < 3; ++i) {
        auto tab = makeButton(kTabTitles[i], kTabTitles[i], [i](TextPanelView& p) { p.selectTab(i); });
        tab->setFont(Font::systemFont(12, platform::graphics::FontWeight::Medium));
        tabButtons.push_back(tab);
    }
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
    sliderOpacity->setMinimumValue(0.1);
    sliderOpacity->setMaximumValue(1);
    sliderOpacity->setValue(1);
    sliderOpacity->accessibilityIdentifier = "sliderTextOpacity";
    sliderOpacity->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                if (auto d = self->m_delegate.lock())
                    d->updateTextStyleOpacityValue(self->sliderOpacity->value());
        },
        ui::ControlEventValueChanged);
    scrollPages->addSubview(sliderOpacity);
    selectTab(0);
    enableEditingTools(false);
    setNeedsLayout();
}

void TextPanelView::layoutSubviews() {
    if (!btnNewText) return;
    const double w = bounds().width();
    const double bw = w / 3;
    btnNewText->setFrame(ui::Rect(0, 0, bw, 28));
    btnKeyboard->setFrame(ui::Rect(bw, 0, bw, 28));
    btnDone->setFrame(ui::Rect(2 * bw, 0, bw, 28));
    for (std::size_t i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setFrame(ui::Rect(double(i) * bw, 28, bw, 24));
    // Each page is one panel width; the tabs scroll between them.
    const double top = 54, pageHeight = std::max(1.0, bounds().height() - top);
    scrollPages->setFrame(ui::Rect(0, top, w, pageHeight));
    scrollPages->setContentSize({3 * w, pageHeight});
    // The font cells keep a readable height however tall the page is.
    const double stripHeight = std::min(48.0, pageHeight);
    viewColStyle->setFrame(ui::Rect(0, (pageHeight - stripHeight) / 2, w, stripHeight));
    colorCollectionView->setFrame(ui::Rect(w, 0, w, pageHeight));
    colorCollectionView->adjustRequriedThings();
    sliderOpacity->setFrame(ui::Rect(2 * w + 20, (pageHeight - 28) / 2, std::max(1.0, w - 40), 28));
    scrollPages->setContentOffset({double(m_page) * w, 0}, false);
}

void TextPanelView::selectTab(std::size_t index) {
    if (index >= tabButtons.size()) return;
    m_page = index;
    for (std::size_t i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setTitleColor(i == index ? ui::Color::white() : ui::Color::white(0.55));
    scrollPages->setContentOffset({double(index) * bounds().width(), 0}, true);
}

void TextPanelView::enableEditingTools(bool enable) {
    m_toolsEnabled = enable;
    for (ui::ViewPtr v :
         std::initializer_list<ui::ViewPtr>{colorCollectionView, viewColStyle, sliderOpacity, btnKeyboard}) {
        if (!v) continue;
        v->setAlpha(enable ? 1 : 0.5);
        v->userInteractionEnabled = enable;
    }
}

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
