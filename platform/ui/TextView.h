#pragma once
// Multi-line text, editable when `editable`: a tap makes it the first responder and typing
// arrives through insertText / deleteBackward (line breaks included), each change asked of
// the delegate first and announced with `textViewDidChange`. Every change of the text, typed
// or set, is a step of the undo history; a screen that cuts text it must not give back
// clears the history. The text is drawn shifted by `contentOffset` (a negative y moves it
// down, as vertical centring does).

#include "platform/ui/Keyboard.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class TextView : public View, public TextEditing {
public:
    using View::View;
    static std::shared_ptr<TextView> create(const Rect& frame = {}) { return make<TextView>(frame); }
    std::string className() const override { return "UITextView"; }

    void setText(const std::string& t);
    Font font = Font::systemFont(12);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    EdgeInsets textContainerInset{8, 5, 8, 5};
    bool editable = true;
    bool selectable = true;
    // How the keyboard looks and which keys it offers while this view has it, and the colour
    // of the insertion point.
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardType keyboardType = KeyboardType::Default;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
    std::optional<Color> cursorColor;
    Point contentOffset{0, 0};

    // ---- undo history: undo puts back the text before the last change, redo the change.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    void clearUndoHistory();

    // Moves the text down so that it sits in the middle of the view when it needs less than
    // the view's height; otherwise shows it from its top.
    void centerTextVertically();
    std::weak_ptr<TextViewDelegate> delegate;

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool usesKeyboard() const override { return editable; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void touchesEnded(const std::set<Touch*>& touches, const Event* event) override;
    void touchesBegan(const std::set<Touch*>&, const Event*) override {}
    void touchesMoved(const std::set<Touch*>&, const Event*) override {}

    std::string displayedText() const override { return m_text; }
    Size sizeThatFits(Size size) const override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

    bool acceptsEdits() const override { return m_editing && editable; }
    bool replace(TextRange range, const std::string& replacement) override;
    void selectionDidChange() override { setNeedsDisplay(); }

private:
    void setTextRecorded(const std::string& t, bool record);
    std::vector<std::string> m_undo, m_redo; // texts before each change / after each undone one
};

} // namespace platform::ui
