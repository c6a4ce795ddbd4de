/*
 * Runs a single-line editable field: focus changes switch m_editing, and typed or deleted text
 * passes through replace(), which checks the limit and the delegate before touching m_text.
 * Offsets in m_selection count bytes of m_text, whereas drawing works on shownText(), so they pass
 * through shownIndex() first. draw() also updates m_scroll, which carries over from one drawing to
 * the next.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// How a text longer than the field is cut: its start gives way, so that the end being typed
// stays in sight.
constexpr LineBreakMode kLineBreakMode = LineBreakMode::ByTruncatingHead;
constexpr char kSecureDot[] = "\xE2\x80\xA2";
} // namespace

void TextField::setText(const std::string& t) {
    // An equal text leaves the caret where it is; a different one moves it to the end, as old
    // offsets may not fit the new text.
    if (t == m_text) return;
    m_text = t;
    m_selection.collapseTo(m_text.size());
    setNeedsDisplay();
}

bool TextField::canBecomeFirstResponder() const {
    if (!isEnabled()) return false;
    auto d = delegate.lock();
    // An expired or unset delegate counts as consent.
    return !d || d->textFieldShouldBeginEditing(const_cast<TextField*>(this));
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate.lock();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField*>(this));
}

void TextField::didBecomeFirstResponder() {
    m_editing = true;
    if (clearsOnBeginEditing) setText({});
    // Needed even after setText(), which returns early for an unchanged text and would leave an
    // old selection in place.
    m_selection.collapseTo(m_text.size());
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
    // Cleared before the delegate is told, so text inserted from its callback is already ignored.
    m_editing = false;
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    setNeedsDisplay();
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    if (range.location > m_text.size()) return false;
    // The location is checked first, so this subtraction cannot wrap below zero. In a text of 5
    // bytes, location 3 with length 10 becomes length 2.
    range.length = std::min(range.length, m_text.size() - range.location);
    // A change that is too long is refused whole, not shortened. At a limit of 10 with 10 bytes
    // present, swapping 3 bytes for 3 passes, while inserting one more makes 11 and fails.
    if (maxLength > 0 && m_text.size() - range.length + replacement.size() > maxLength) return false;
    if (auto d = delegate.lock())
        if (!d->textFieldShouldChangeCharactersInRange(this, range, replacement)) return false;
    m_text.replace(range.location, range.length, replacement);
    m_selection.collapseTo(range.location + replacement.size());
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::insertText(const std::string& text) {
    if (!m_editing) return;
    // Only a lone line break counts as Return, and it never enters the text.
    if (text == "\n" || text == "\r") {
        auto d = delegate.lock();
        if (!d || d->textFieldShouldReturn(this))
            sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        return;
    }
    // One line: line breaks inside pasted text become spaces.
    std::string t = text;
    // Each break character is replaced separately, so "\r\n" leaves two spaces.
    for (auto& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    m_selection.clampTo(m_text);
    replace(m_selection.range(), t);
}

void TextField::deleteBackward() {
    deleteCharacter(DeleteDirection::Backward);
}

void TextField::moveCaret(CaretMotion motion, bool extend) {
    // One line: up and down go to its ends.
    if (motion == CaretMotion::Up) motion = CaretMotion::Start;
    if (motion == CaretMotion::Down) motion = CaretMotion::End;
    TextEditing::moveCaret(motion, extend);
}

void TextField::clear() {
    auto d = delegate.lock();
    // The delegate is asked even when the field is empty, but the change event goes out only if
    // text was removed.
    if (d && !d->textFieldShouldClear(this)) return;
    if (m_text.empty()) return;
    m_text.clear();
    m_selection.collapseTo(0);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::endTracking(Touch* touch, const Event*) {
    if (touchIsInside(touch) && !isFirstResponder()) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size size) const {
    // The proposed height is ignored. A line height of 20.3 gives 21, or 33 with a border.
    return {size.width > 0 ? size.width : 100,
            std::ceil(font.lineHeight()) + (borderStyle == TextBorderStyle::None ? 0 : 12)};
}

void TextField::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect b = bounds();
    if (borderStyle == TextBorderStyle::RoundedRect) {
        ctx.setFillColor(Color::white());
        ctx.fillPath(graphics::BezierPath::roundedRect(b.insetBy(0.5, 0.5), 5));
        ctx.setStrokeColor(Color::white(0.8));
        ctx.setLineWidth(1);
        ctx.strokePath(graphics::BezierPath::roundedRect(b.insetBy(0.5, 0.5), 5));
    } else if (borderStyle != TextBorderStyle::None) {
        ctx.setStrokeColor(Color::white(0.4));
        ctx.setLineWidth(1);
        ctx.strokeRect(b.insetBy(0.5, 0.5));
    }
    const Rect textRect = borderStyle == TextBorderStyle::None ? b : b.insetBy(7, 0);
    if (m_text.empty()) {
        TextDrawing::draw(ctx, placeholder, font, textRect, Color::white(0.7), textAlignment, 1,
                          LineBreakMode::ByTruncatingTail);
    }
    const std::string shown = shownText();
    // Where the text is laid: in the field, cut at its start when too long; while editing, a
    // text too long for the field is laid whole and scrolled so that the insertion point
    // stays in sight, its start reachable with the keys instead of lost behind an ellipsis.
    Rect laid = textRect;
    LineBreakMode mode = kLineBreakMode;
    const double width =
        m_editing ? TextDrawing::measure(shown, font, 0, 1, LineBreakMode::ByClipping).width : 0;
    if (width > textRect.width()) {
        mode = LineBreakMode::ByClipping;
        const Rect whole(0, 0, width, textRect.height());
        // Measured in an unscrolled box starting at 0, so caretX is a distance from the start of
        // the text and can be compared with m_scroll.
        const double caretX = TextDrawing::insertionPoint(shown, font, whole, textAlignment, 1, mode,
                                                          shownIndex(m_selection.caret))
                                  .minX();
        constexpr double kBar = 2;
        // Scrolls only as far as the caret demands. With a field of 100, a text of 150 and the
        // caret at its end, the scroll becomes 150 + 2 - 100 = 52. Moving the caret to 60 keeps
        // 52; moving it to 20 brings the scroll down to 20.
        m_scroll = std::max(std::min(m_scroll, caretX), caretX + kBar - textRect.width());
        // Stops blank space from opening at either end, for instance after deletions shorten the
        // text. The upper bound stays positive because this branch needs a text wider than the
        // field.
        m_scroll = std::clamp(m_scroll, 0.0, width + kBar - textRect.width());
        laid = Rect(textRect.minX() - m_scroll, textRect.minY(), width, textRect.height());
    } else {
        m_scroll = 0;
    }
    ctx.saveState();
    ctx.clipToRect(textRect);
    // Painted before the text so that the glyphs stay on top of the wash.
    if (m_editing && !m_selection.isEmpty()) {
        const TextRange r = m_selection.range();
        TextDrawing::fillSelection(ctx,
                                   TextDrawing::selectionRects(shown, font, laid, textAlignment, 1, mode,
                                                               shownIndex(r.location),
                                                               shownIndex(r.location + r.length)),
                                   textRect, effectiveTintColor());
    }
    if (!m_text.empty()) TextDrawing::draw(ctx, shown, font, laid, textColor, textAlignment, 1, mode);
    // The insertion point where typing goes, while there is no selection to replace.
    if (m_editing && m_selection.isEmpty()) {
        const Rect at = TextDrawing::insertionPoint(shown, font, laid, textAlignment, 1, mode,
                                                    shownIndex(m_selection.caret));
        TextDrawing::fillInsertionPoint(ctx, at, textRect, effectiveTintColor());
    }
    ctx.restoreState();
}

std::string TextField::shownText() const {
    if (!secureTextEntry) return m_text;
    // One dot for each character.
    std::string shown;
    for (char c : m_text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) shown += kSecureDot;
    return shown;
}

std::size_t TextField::shownIndex(std::size_t byteIndex) const {
    byteIndex = std::min(byteIndex, m_text.size());
    if (!secureTextEntry) return byteIndex;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < byteIndex; ++i)
        characters += (static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80;
    // Each dot takes three bytes, the array size less its terminating zero. With a two-byte letter
    // followed by "a", offset 2 maps to 3 and offset 3 maps to 6.
    return characters * (sizeof(kSecureDot) - 1);
}

} // namespace platform::ui
