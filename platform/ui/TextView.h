#pragma once
// Multi-line text, editable when `editable`: a tap makes it the first responder and typing
// arrives through insertText / deleteBackward (line breaks included), each change asked of
// the delegate first and announced with `textViewDidChange`.

#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

class TextView : public View {
public:
    using View::View;
    static std::shared_ptr<TextView> create(const Rect& frame = {}) { return make<TextView>(frame); }
    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& t);
    Font font = Font::systemFont(12);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    EdgeInsets textContainerInset{8, 5, 8, 5};
    bool editable = true;
    bool selectable = true;
    // The keyboard's return key (no on-screen keyboard here: kept for the screens that set it).
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    std::weak_ptr<TextViewDelegate> delegate;
    bool isEditing() const { return m_editing; }

    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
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

private:
    bool replace(TextRange range, const std::string& replacement);
    std::string m_text;
    bool m_editing = false;
};

} // namespace platform::ui
