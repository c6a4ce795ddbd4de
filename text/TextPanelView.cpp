#include "text/TextPanelView.h"

#include "text/StyleController.h"

#include "platform/graphics/Font.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;

void TextStyleListView::selectFontIndex(std::int64_t index) {
    m_selected = index;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBorderWidth(std::int64_t(i) == index ? 2 : 0);
}

void TextStyleListView::clearSelection() {
    selectFontIndex(-1);
}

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
    btnNewText = makeButton("New Text", "btnNewText", [](TextPanelView& p) {
        if (auto d = p.m_delegate.lock()) d->btnNewTextPressedOnStylePanel();
    });
    btnKeyboard = makeButton("Keyboard", "btnKeyboard", [](TextPanelView& p) {
        if (auto d = p.m_delegate.lock()) d->btnKeyboardPressedOnStylePanel();
    });
    btnDone = makeButton("Done", "btnTextDone", [](TextPanelView& p) {
        if (auto d = p.m_delegate.lock()) d->btnDonePressedOnStylePanel();
    });

    viewColStyle = ui::make<TextStyleListView>(ui::Rect());
    for (int i = 0; i < StyleController::kNumberOfStyles; ++i) {
        auto b = ui::Button::create(ui::ButtonType::Custom);
        b->setTitle("Aa");
        b->setTitleColor(ui::Color::white());
        b->setFont(Font::named(StyleController::kFontName, 16));
        b->setBorderColor(ui::Color::white());
        b->setCornerRadius(6);
        b->accessibilityIdentifier = "TextStyle" + std::to_string(i);
        b->addTarget(
            [weak, i](ui::Control&) {
                auto self = weak.lock();
                if (!self || !self->m_toolsEnabled) return;
                self->viewColStyle->selectFontIndex(i);
                if (auto d = self->m_delegate.lock()) d->didSelectStyleAtIndex(i);
            },
            ui::ControlEventTouchUpInside);
        viewColStyle->buttons.push_back(b);
        viewColStyle->addSubview(b);
    }
    addSubview(viewColStyle);

    colorCollectionView = ColorCollectionView::initWithFrame(ui::Rect(0, 0, 300, 36));
    colorCollectionView->setColorCollectionViewDelegate(std::static_pointer_cast<ColorCollectionViewDelegate>(
        std::static_pointer_cast<TextPanelView>(shared_from_this())));
    addSubview(colorCollectionView);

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
    addSubview(sliderOpacity);
    enableEditingTools(false);
    setNeedsLayout();
}

void TextPanelView::layoutSubviews() {
    if (!btnNewText) return;
    const double w = bounds().width();
    const double bw = w / 3;
    btnNewText->setFrame(ui::Rect(0, 4, bw, 32));
    btnKeyboard->setFrame(ui::Rect(bw, 4, bw, 32));
    btnDone->setFrame(ui::Rect(2 * bw, 4, bw, 32));
    viewColStyle->setFrame(ui::Rect(10, 42, 50, 36));
    for (std::size_t i = 0; i < viewColStyle->buttons.size(); ++i)
        viewColStyle->buttons[i]->setFrame(ui::Rect(double(i) * 46, 0, 44, 36));
    colorCollectionView->setFrame(ui::Rect(64, 42, std::max(1.0, w - 74), 36));
    colorCollectionView->adjustRequriedThings();
    sliderOpacity->setFrame(ui::Rect(20, 86, std::max(1.0, w - 40), 31));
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

void TextPanelView::setFont(const std::string&) {
    // One style: its font is the only one listed.
    viewColStyle->selectFontIndex(0);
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
    viewColStyle->clearSelection();
    m_usedStyleIdentifier = -1;
}

void TextPanelView::finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (auto d = m_delegate.lock()) d->didSelectColorWithColorProperty(property);
}

} // namespace tintora
