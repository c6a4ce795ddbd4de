#pragma once
// Static text: one font, one colour, an alignment, a line limit and a break mode. A
// one-line label may shrink its font to fit its width down to `minimumScaleFactor`.

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label : public View {
public:
    Label() { userInteractionEnabled = false; }
    explicit Label(const Rect& frame) : View(frame) { userInteractionEnabled = false; }
    static std::shared_ptr<Label> create(const std::string& text = {}, const Rect& frame = {});
    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return m_text; }
    // Plain text: drops any colour ranges.
    void setText(const std::string& t);
    // Text whose ranges may carry their own colours, fonts, kerning and baseline offsets (the
    // label's own for the rest) and a paragraph alignment that wins over the label's.
    void setAttributedText(const AttributedString& text);
    // The text with its attributes (none for plain text).
    AttributedString attributedText() const { return m_attributed; }
    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return m_breakMode; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0; // 0 = down to a readable 4 pt
    std::optional<Color> highlightedTextColor;
    bool highlighted = false;
    bool enabled = true;

    // The font actually drawn (smaller than `font` when it had to shrink to fit).
    Font effectiveFont() const;
    // What the text is scaled by to fit (1 unless it shrinks); every font of attributed text
    // shrinks by the same factor.
    double effectiveScale() const;
    std::string displayedText() const override { return m_text; }
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

protected:
    // Draws the label's text (or `text` in its place) in `color` as the label draws itself.
    void drawText(graphics::DrawingContext& ctx, const Rect& rect, const Color& color,
                  const AttributedString* text = nullptr) const;
    // The attributed text scaled to fit, as drawn.
    AttributedString effectiveAttributedText() const;

private:
    bool hasRichAttributes() const {
        return !m_attributed.attributeRuns().empty() || m_attributed.paragraphAlignment().has_value() ||
               m_attributed.paragraphLineSpacing().has_value();
    }
    std::string m_text;
    AttributedString m_attributed;
    std::vector<graphics::TextColorRun> m_colorRuns;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_lines = 1;
    LineBreakMode m_breakMode = LineBreakMode::ByTruncatingTail;
};

} // namespace platform::ui
