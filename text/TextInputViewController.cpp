#include "text/TextInputViewController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Storyboard.h"

#include <cctype>

namespace tintora {

namespace ui = platform::ui;

std::string TextInputViewController::limitedText(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A code point starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == kMaxCharacters) return text.substr(0, i);
            ++count;
        }
    }
    return text;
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
    const char* titles[3] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i)
        m_alignButtons[i] =
            makeButton(titles[i], std::string("btnAlign") + titles[i], [i](TextInputViewController& vc) {
                vc.m_alignment = i;
                for (int k = 0; k < 3; ++k)
                    vc.m_alignButtons[k]->setAlpha(k == i ? 1 : 0.5);
            });
    for (int k = 0; k < 3; ++k)
        m_alignButtons[k]->setAlpha(k == m_alignment ? 1 : 0.5);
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
        m_alignButtons[i]->setFrame(ui::Rect(b.width() / 2 - 105 + i * 70, top, 70, 36));
    textView->setFrame(ui::Rect(16, top + 48, b.width() - 32, 160));
}

void TextInputViewController::btnDonePressed() {
    const std::string text = limitedText(textView ? textView->text() : m_text);
    auto delegate = m_delegate.lock();
    const bool changed = hasContent(text);
    auto alignment = m_alignment;
    auto autoLineBreak = m_autoLineBreak;
    dismissViewController(true, [delegate, changed, text, alignment, autoLineBreak] {
        if (!delegate) return;
        if (changed)
            delegate->textInputDoneWithTextWithInputText(text, alignment, autoLineBreak);
        else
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
