#pragma once
// A one-line editable text. A tap makes it the first responder (when the delegate agrees);
// keyboard input arrives through insertText / deleteBackward, each change asked of the
// delegate first and announced with `editingChanged`. Return ("\n") asks
// `textFieldShouldReturn` and sends `editingDidEndOnExit`.

#include "platform/ui/Control.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

namespace platform::ui {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress,
    DecimalPad
};
enum class ReturnKeyType { Default, Go, Search, Send, Done, Next };

class TextField : public Control, public TextEditing {
public:
    using Control::Control;
    static std::shared_ptr<TextField> create(const Rect& frame = {}) { return make<TextField>(frame); }
    std::string className() const override { return "UITextField"; }

    // Sets the text without asking the delegate or sending events, as the platform does.
    void setText(const std::string& t);
    std::string placeholder;
    Font font = Font::systemFont(17);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    TextBorderStyle borderStyle = TextBorderStyle::None;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    bool secureTextEntry = false;
    bool clearsOnBeginEditing = false;
    // Longest text in bytes that typing may produce (0 = no limit).
    std::size_t maxLength = 0;
    std::weak_ptr<TextFieldDelegate> delegate;

    // Clears the text when the delegate agrees (the clear button).
    void clear();

    bool canBecomeFirstResponder() const override;
    bool usesKeyboard() const override { return true; }
    bool canResignFirstResponder() const override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    // One line: Up and Down go to its ends.
    void moveCaret(CaretMotion motion, bool extend) override;

    std::string displayedText() const override { return m_text.empty() ? placeholder : m_text; }
    void endTracking(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size size) const override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    // Applies a replacement when the delegate agrees and the length allows.
    bool replace(TextRange range, const std::string& replacement) override;
    void selectionDidChange() override { setNeedsDisplay(); }

private:
    // The text as drawn (dots for secure entry) and where a byte offset of the text falls in it.
    std::string shownText() const;
    std::size_t shownIndex(std::size_t byteIndex) const;
    // How far a text too long for the field is scrolled while it is edited, in points.
    double m_scroll = 0;
};

} // namespace platform::ui
