/*
 * Turns a string, a font and a line break mode into a shaped Pango-backed layout, then measures
 * it, draws it or asks it for caret and selection boxes. No layout is kept between calls: each
 * call shapes its own, so drawing and caret queries agree only when given the same text, font,
 * rectangle and modes. Plain text that is centred vertically goes through place(), which settles
 * both layout and origin; the top-aligned functions skip it and start at the rectangle's origin
 * with word wrapping and no line limit.
 */
#include "platform/ui/TextDrawing.h"

#include "platform/graphics/TextLayout.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::ui {

namespace {

bool wraps(LineBreakMode m) {
    return m == LineBreakMode::ByWordWrapping || m == LineBreakMode::ByCharWrapping;
}

// Natural has no case of its own and ends up as Left, whatever the direction of the text.
graphics::TextAlignment toGraphics(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center:
        return graphics::TextAlignment::Center;
    case TextAlignment::Right:
        return graphics::TextAlignment::Right;
    case TextAlignment::Justified:
        return graphics::TextAlignment::Justified;
    default:
        return graphics::TextAlignment::Left;
    }
}

// Applies width, line limit and break mode to a fresh layout and hands it back to the caller, who
// owns it. A width of 0 or less returns early, so neither `lines` nor `mode` has an effect then:
// there is no edge to wrap, cut or shorten against.
std::unique_ptr<graphics::TextLayout> shapeLayout(std::unique_ptr<graphics::TextLayout> layout, double width,
                                                  int lines, LineBreakMode mode,
                                                  graphics::TextAlignment alignment) {
    layout->setAlignment(alignment);
    if (width <= 0) return layout;
    layout->setWidth(width);
    if (wraps(mode)) {
        // A limit of 0 or less leaves the number of lines open.
        if (lines > 0) layout->setMaxLines(lines);
        if (mode == LineBreakMode::ByCharWrapping)
            pango_layout_set_wrap(layout->pangoLayout(), PANGO_WRAP_CHAR);
        return layout;
    }
    if (mode == LineBreakMode::ByClipping) {
        // One line that runs past the width and is cut by the clip.
        layout->setWidth(0);
        layout->setAlignment(alignment);
        return layout;
    }
    // Truncating modes force a single line, even when the caller allows more. Pango shortens text
    // only against a set width, which is why the width has to be in place by now. Tail truncation
    // is the fallback of the choice below.
    layout->setMaxLines(1);
    PangoEllipsizeMode e = mode == LineBreakMode::ByTruncatingHead     ? PANGO_ELLIPSIZE_START
                           : mode == LineBreakMode::ByTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                       : PANGO_ELLIPSIZE_END;
    pango_layout_set_ellipsize(layout->pangoLayout(), e);
    return layout;
}

std::unique_ptr<graphics::TextLayout> makeLayout(const std::string& text, const Font& font, double width,
                                                 int lines, LineBreakMode mode, TextAlignment alignment) {
    return shapeLayout(std::make_unique<graphics::TextLayout>(text, font), width, lines, mode,
                       toGraphics(alignment));
}

// The layout draw() shows and where its top left goes in `rect`; an empty text keeps one
// line's height so that an insertion point in it stands where its first character would.
struct Placed {
    std::unique_ptr<graphics::TextLayout> layout;
    graphics::Point origin;
};

// Shared by draw(), insertionPoint() and selectionRects(), so that caret and highlight land on the
// drawn glyphs. Wrapped and truncated layouts know the width and align their own lines; only a
// clipped one is shifted here. In a width of 100, a clipped text of 40 moves by 30 when centred
// and by 60 when right-aligned; one of 140 moves by -20 when centred and overhangs both sides
// equally.
Placed place(const std::string& text, const Font& font, const Rect& rect, TextAlignment alignment,
             int numberOfLines, LineBreakMode mode) {
    Placed p{makeLayout(text, font, rect.width(), numberOfLines, mode, alignment), rect.origin};
    const Size s = p.layout->size();
    if (mode == LineBreakMode::ByClipping) {
        // An unwrapped line is placed by the alignment itself.
        if (alignment == TextAlignment::Center)
            p.origin.x += (rect.width() - s.width) / 2;
        else if (alignment == TextAlignment::Right)
            p.origin.x += rect.width() - s.width;
    }
    const double height = text.empty() ? p.layout->caretRect(0).height() : s.height;
    // In a rectangle 30 high, a text of 20 starts 5 below the top; one of 40 starts 5 above it and
    // loses both ends to the clip in draw().
    p.origin.y += (rect.height() - height) / 2;
    return p;
}

std::vector<Rect> offsetAll(std::vector<Rect> rects, graphics::Point by) {
    for (Rect& r : rects)
        r = r.offsetBy(by.x, by.y);
    return rects;
}

graphics::TextAlignment attributedAlignment(const graphics::AttributedString& text, TextAlignment alignment) {
    return text.paragraphAlignment() ? *text.paragraphAlignment() : toGraphics(alignment);
}

} // namespace

// Shapes the text as draw() would, but with left alignment as the fallback, since the caller gives
// none here.
Size TextDrawing::measure(const graphics::AttributedString& text, const Font& font, double maxWidth,
                          int numberOfLines, LineBreakMode mode) {
    if (text.string().empty()) return {0, 0};
    auto layout = shapeLayout(std::make_unique<graphics::TextLayout>(text, font), maxWidth, numberOfLines,
                              mode, attributedAlignment(text, TextAlignment::Left));
    Size s = layout->size();
    // Clipped text may run past the limit, so it reports its full width. The limit is applied
    // before rounding up, so a limit of 50.5 can still yield 51.
    if (maxWidth > 0 && mode != LineBreakMode::ByClipping) s.width = std::min(s.width, maxWidth);
    return {std::ceil(s.width), std::ceil(s.height)};
}

void TextDrawing::draw(graphics::DrawingContext& ctx, const graphics::AttributedString& text,
                       const Font& font, const Rect& rect, const Color& color, TextAlignment alignment,
                       int numberOfLines, LineBreakMode mode) {
    if (text.string().empty() || rect.isEmpty()) return;
    const graphics::TextAlignment align = attributedAlignment(text, alignment);
    auto layout = shapeLayout(std::make_unique<graphics::TextLayout>(text, font), rect.width(), numberOfLines,
                              mode, align);
    Size s = layout->size();
    // The same horizontal shift as in place(), worked out here because the alignment is already
    // the text engine's own type and may come from the text itself.
    double x = rect.x();
    if (mode == LineBreakMode::ByClipping) {
        if (align == graphics::TextAlignment::Center)
            x += (rect.width() - s.width) / 2;
        else if (align == graphics::TextAlignment::Right)
            x += rect.width() - s.width;
    }
    ctx.saveState();
    ctx.clipToRect(rect);
    layout->draw(ctx, {x, rect.y() + (rect.height() - s.height) / 2}, color);
    ctx.restoreState();
}

Size TextDrawing::measure(const std::string& text, const Font& font, double maxWidth, int numberOfLines,
                          LineBreakMode mode) {
    // An empty text takes no room at all, not even a line's height; callers that need a line must
    // add it from the font.
    if (text.empty()) return {0, 0};
    auto layout = makeLayout(text, font, maxWidth, numberOfLines, mode, TextAlignment::Left);
    Size s = layout->size();
    if (maxWidth > 0 && mode != LineBreakMode::ByClipping) s.width = std::min(s.width, maxWidth);
    return {std::ceil(s.width), std::ceil(s.height)};
}

void TextDrawing::draw(graphics::DrawingContext& ctx, const std::string& text, const Font& font,
                       const Rect& rect, const Color& color, TextAlignment alignment, int numberOfLines,
                       LineBreakMode mode, const std::vector<graphics::TextColorRun>& runs) {
    if (text.empty() || rect.isEmpty()) return;
    Placed p = place(text, font, rect, alignment, numberOfLines, mode);
    // Colours are set after placing and take no part in it, so the caret and selection queries can
    // do without the runs.
    p.layout->setColorRuns(runs);
    ctx.saveState();
    ctx.clipToRect(rect);
    p.layout->draw(ctx, p.origin, color);
    ctx.restoreState();
}

// The layout's caret box is relative to its own top left, so it is moved by the origin that draw()
// uses. Pass the rectangle and modes given to draw(), or the caret drifts from the glyphs.
Rect TextDrawing::insertionPoint(const std::string& text, const Font& font, const Rect& rect,
                                 TextAlignment alignment, int numberOfLines, LineBreakMode mode,
                                 std::size_t byteIndex) {
    const Placed p = place(text, font, rect, alignment, numberOfLines, mode);
    return p.layout->caretRect(byteIndex).offsetBy(p.origin.x, p.origin.y);
}

std::vector<Rect> TextDrawing::selectionRects(const std::string& text, const Font& font, const Rect& rect,
                                              TextAlignment alignment, int numberOfLines, LineBreakMode mode,
                                              std::size_t from, std::size_t to) {
    const Placed p = place(text, font, rect, alignment, numberOfLines, mode);
    return offsetAll(p.layout->selectionRects(from, to), p.origin);
}

std::vector<Rect> TextDrawing::selectionRectsTopAligned(const std::string& text, const Font& font,
                                                        const Rect& rect, TextAlignment alignment,
                                                        std::size_t from, std::size_t to) {
    // Must be shaped with the same width, line limit and mode as in drawTopAligned(), or the boxes
    // would fall on other lines than the text.
    auto layout = makeLayout(text, font, rect.width(), 0, LineBreakMode::ByWordWrapping, alignment);
    return offsetAll(layout->selectionRects(from, to), rect.origin);
}

// Keeps a bar 2 points wide inside `within`. With edges at 0 and 100, a caret at 100 is pulled
// back to 98. The left edge is applied last, so it wins when `within` is narrower than the bar.
void TextDrawing::fillInsertionPoint(graphics::DrawingContext& ctx, const Rect& at, const Rect& within,
                                     const Color& color) {
    constexpr double kWidth = 2;
    ctx.saveState();
    ctx.clipToRect(within);
    ctx.setFillColor(color);
    // At the end of a full line the bar stays inside, against the edge.
    ctx.fillRect(Rect(std::max(within.minX(), std::min(at.minX(), within.maxX() - kWidth)), at.minY(), kWidth,
                      at.height()));
    ctx.restoreState();
}

void TextDrawing::fillSelection(graphics::DrawingContext& ctx, const std::vector<Rect>& rects,
                                const Rect& clip, const Color& insertionPointColor) {
    if (rects.empty()) return;
    ctx.saveState();
    ctx.clipToRect(clip);
    // The wash scales the colour's own alpha: an opaque colour gives 0.3, one at 0.5 gives 0.15.
    ctx.setFillColor(insertionPointColor.withAlpha(insertionPointColor.alpha * 0.3));
    for (const Rect& r : rects)
        ctx.fillRect(r);
    ctx.restoreState();
}

// Text that needs more lines than fit runs on below the rectangle and is cut there, not shortened
// with an ellipsis.
void TextDrawing::drawTopAligned(graphics::DrawingContext& ctx, const std::string& text, const Font& font,
                                 const Rect& rect, const Color& color, TextAlignment alignment) {
    if (text.empty() || rect.isEmpty()) return;
    auto layout = makeLayout(text, font, rect.width(), 0, LineBreakMode::ByWordWrapping, alignment);
    ctx.saveState();
    ctx.clipToRect(rect);
    layout->draw(ctx, rect.origin, color);
    ctx.restoreState();
}

Rect TextDrawing::insertionPointTopAligned(const std::string& text, const Font& font, const Rect& rect,
                                           TextAlignment alignment, std::size_t byteIndex) {
    // Offsets at or past the end take the other path, which also covers an empty text and a
    // trailing line break.
    if (byteIndex >= text.size()) return endOfTextTopAligned(text, font, rect, alignment);
    auto layout = makeLayout(text, font, rect.width(), 0, LineBreakMode::ByWordWrapping, alignment);
    const Rect at = layout->caretRect(byteIndex);
    return Rect(rect.minX() + at.minX(), rect.minY() + at.minY(), 0, at.height());
}

Rect TextDrawing::endOfTextTopAligned(const std::string& text, const Font& font, const Rect& rect,
                                      TextAlignment alignment) {
    const double lineHeight = font.lineHeight();
    // Where an empty line starts: the middle for centred text, the right edge for right-aligned
    // text, otherwise the left edge. It serves the cases in which no glyph gives a position.
    double x = rect.minX();
    if (alignment == TextAlignment::Center)
        x = rect.midX();
    else if (alignment == TextAlignment::Right)
        x = rect.maxX();
    if (text.empty()) return Rect(x, rect.minY(), 0, lineHeight);
    auto layout = makeLayout(text, font, rect.width(), 0, LineBreakMode::ByWordWrapping, alignment);
    const auto lines = layout->lines();
    if (lines.empty()) return Rect(x, rect.minY(), 0, lineHeight);
    const auto& last = lines.back();
    // A text that ends in a line break puts the insertion point at the start of a new line.
    if (text.back() == '\n' && last.byteStart + last.byteLength >= text.size())
        return Rect(x, rect.minY() + last.frame.maxY(), 0, lineHeight);
    // After ordinary text the caret stands at the right end of the last line and takes that line's
    // height, which can differ from the font's.
    return Rect(rect.minX() + last.frame.maxX(), rect.minY() + last.frame.minY(), 0, last.frame.height());
}

} // namespace platform::ui
