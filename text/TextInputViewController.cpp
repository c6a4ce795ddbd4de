#include "text/TextInputViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/ui/Storyboard.h"
#include "ui/ImageEffects.h"

#include <algorithm>

#include <cctype>

namespace tintora {

namespace ui = platform::ui;

std::string TextInputViewController::limitedText(const std::string& text) {
    return platform::graphics::Graphemes::prefix(text, kMaxCharacters);
}

bool TextInputViewController::hasContent(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return true;
    return false;
}

void TextInputViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color(0, 0, 0, 0.85));
    std::weak_ptr<TextInputViewController> weak =
        std::static_pointer_cast<TextInputViewController>(shared_from_this());
    textView = ui::TextView::create();
    textView->accessibilityIdentifier = "textInputView";
    textView->setText(m_text);
    textView->setBackgroundColor(ui::Color::clear());
    textView->textColor = ui::Color::white();
    textView->font = platform::graphics::Font::systemFont(28, platform::graphics::FontWeight::Semibold);
    root->addSubview(textView);
    auto makeButton = [&](const std::string& title, const std::string& id,
                          std::function<void(TextInputViewController&)> fn) {
        auto b = ui::Button::create(ui::ButtonType::Custom);
        b->setTitle(title);
        b->setTitleColor(ui::Color::white());
        b->setFont(platform::graphics::Font::systemFont(16, platform::graphics::FontWeight::Semibold));
        b->accessibilityIdentifier = id;
        b->addTarget(
            [weak, fn](ui::Control&) {
                if (auto self = weak.lock()) fn(*self);
            },
            ui::ControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    btnCancel =
        makeButton("Cancel", "btnTextCancel", [](TextInputViewController& vc) { vc.btnCancelPressed(); });
    btnDone =
        makeButton("Done", "btnTextInputDone", [](TextInputViewController& vc) { vc.btnDonePressed(); });
    const char* outlets[3] = {"btnAlignmentLeft", "btnAlignmentCenter", "btnAlignmentRight"};
    for (int i = 0; i < 3; ++i)
        m_alignButtons[i] = makeButton(
            "", outlets[i], [i](TextInputViewController& vc) { vc.setTextAlignmentWithAlignment(i); });
    autoLineBreakView = ui::View::create(ui::Rect(0, 0, 51, 31));
    autoLineBreakView->accessibilityIdentifier = "autoLineBreakView";
    root->addSubview(autoLineBreakView);
    autoLineBreakSwitch = ui::Switch::create();
    autoLineBreakSwitch->accessibilityIdentifier = "autoLineBreakSwitch";
    autoLineBreakSwitch->setOn(m_autoLineBreak);
    autoLineBreakView->addSubview(autoLineBreakSwitch);
    textView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(
        std::static_pointer_cast<TextInputViewController>(shared_from_this()));
    setTextAlignmentWithAlignment(m_alignment);
}

const char* TextInputViewController::alignmentImageName(std::int64_t alignment, bool chosen) {
    static const char* const plain[3] = {"text_align_left", "text_align_center", "text_align_right"};
    static const char* const picked[3] = {"text_align_left_on", "text_align_center_1", "text_align_right_1"};
    if (alignment < 0 || alignment > 2) return "";
    return chosen ? picked[alignment] : plain[alignment];
}

void TextInputViewController::setTextAlignmentWithAlignment(std::int64_t alignment) {
    m_alignment = alignment;
    for (int k = 0; k < 3; ++k) {
        if (!m_alignButtons[k]) continue;
        m_alignButtons[k]->setImage(ImageEffects::vrn_imageWithName(alignmentImageName(k, k == alignment),
                                                                    platform::foundation::Bundle::main()));
    }
    if (textView)
        textView->textAlignment = alignment == 0   ? ui::TextAlignment::Left
                                  : alignment == 2 ? ui::TextAlignment::Right
                                                   : ui::TextAlignment::Center;
}

void TextInputViewController::textViewDidChange(ui::TextView* tv) {
    if (!tv) return;
    // Whatever arrives (typing or a paste), at most the limit stays; the cut-off part is not
    // kept anywhere it could come back from.
    if (platform::graphics::Graphemes::count(tv->text()) > kMaxCharacters)
        tv->setText(limitedText(tv->text()));
}

void TextInputViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (textView) textView->becomeFirstResponder();
}

void TextInputViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    const double top = safeAreaInsets().top + 8;
    btnCancel->setFrame(ui::Rect(8, top, 80, 36));
    btnDone->setFrame(ui::Rect(b.width() - 88, top, 80, 36));
    for (int i = 0; i < 3; ++i)
        m_alignButtons[i]->setFrame(ui::Rect(b.width() / 2 - 81 + i * 54, top, 54, 36));
    // The switch is scaled into its holder, left at the origin it had.
    autoLineBreakView->setFrame(ui::Rect(b.width() - 67, top + 216, 51, 24));
    const ui::Size natural{ui::Switch::kWidth, ui::Switch::kHeight};
    const double k = std::min(autoLineBreakView->bounds().width() / std::max(1.0, natural.width),
                              autoLineBreakView->bounds().height() / std::max(1.0, natural.height));
    autoLineBreakSwitch->setTransform(ui::AffineTransform::identity());
    autoLineBreakSwitch->setFrame(ui::Rect(0, 0, natural.width, natural.height));
    autoLineBreakSwitch->setTransform(ui::AffineTransform::scale(k, k));
    autoLineBreakSwitch->setFrame(ui::Rect(0, 0, natural.width * k, natural.height * k));
    textView->setFrame(ui::Rect(16, top + 48, b.width() - 32, 160));
}

void TextInputViewController::btnDonePressed() {
    const std::string text = limitedText(textView ? textView->text() : m_text);
    auto delegate = m_delegate.lock();
    const bool changed = hasContent(text);
    auto alignment = m_alignment;
    auto autoLineBreak = autoLineBreakSwitch ? autoLineBreakSwitch->isOn() : m_autoLineBreak;
    // With text the host first gets the result, then, like every close, the dismissal.
    dismissViewController(true, [delegate, changed, text, alignment, autoLineBreak] {
        if (!delegate) return;
        if (changed) delegate->textInputDoneWithTextWithInputText(text, alignment, autoLineBreak);
        delegate->textEditingDismissed();
    });
}

void TextInputViewController::btnCancelPressed() {
    auto delegate = m_delegate.lock();
    dismissViewController(true, [delegate] {
        if (delegate) delegate->textEditingDismissed();
    });
}

void TextScenes::registerAll() {
    ui::Storyboard::registerScene(TextInputViewController::kStoryboardName,
                                  TextInputViewController::kSceneIdentifier,
                                  [] { return ui::make<TextInputViewController>(); });
}

} // namespace tintora
