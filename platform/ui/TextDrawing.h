#pragma once
// How the controls measure and draw their text: one paragraph in one font, wrapped or on
// one line, truncated as the line break mode asks. The one place where the controls meet
// the text engine (graphics::TextLayout).

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"

#include <string>
#include <vector>

namespace platform::ui {

using graphics::Color;
using graphics::Font;
using graphics::Rect;
using graphics::Size;

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle
};

class TextDrawing {
public:
    // The size `text` takes in at most `numberOfLines` lines (0: any) of at most `maxWidth`
    // points (<= 0: no limit). Wrapping modes wrap; the others keep one line.
    static Size measure(const std::string& text, const Font& font, double maxWidth = 0, int numberOfLines = 0,
                        LineBreakMode mode = LineBreakMode::ByWordWrapping);
    // Draws `text` into `rect`, vertically centred, wrapped and truncated as asked; `runs`
    // colour ranges of it, the rest is drawn in `color`.
    static void draw(graphics::DrawingContext& ctx, const std::string& text, const Font& font,
                     const Rect& rect, const Color& color, TextAlignment alignment, int numberOfLines,
                     LineBreakMode mode, const std::vector<graphics::TextColorRun>& runs = {});
    // Attributed text: each range in its own font, kerning and baseline offset; the
    // paragraph alignment, when the text has one, wins over `alignment`.
    static Size measure(const graphics::AttributedString& text, const Font& font, double maxWidth = 0,
                        int numberOfLines = 0, LineBreakMode mode = LineBreakMode::ByWordWrapping);
    static void draw(graphics::DrawingContext& ctx, const graphics::AttributedString& text, const Font& font,
                     const Rect& rect, const Color& color, TextAlignment alignment, int numberOfLines,
                     LineBreakMode mode);
    // The same text drawn from the top of `rect` (text views).
    static void drawTopAligned(graphics::DrawingContext& ctx, const std::string& text, const Font& font,
                               const Rect& rect, const Color& color, TextAlignment alignment);
    // Where the insertion point after the last character stands in that drawing: a line
    // high, no wider than a line (x is where the next character would start).
    // The same before the character at `byteIndex` (a UTF-8 offset into `text`).
    static Rect insertionPointTopAligned(const std::string& text, const Font& font, const Rect& rect,
                                         TextAlignment alignment, std::size_t byteIndex);
    static Rect endOfTextTopAligned(const std::string& text, const Font& font, const Rect& rect,
                                    TextAlignment alignment);
    // The boxes over the bytes `from` to `to` of that drawing, for a selection highlight.
    static std::vector<Rect> selectionRectsTopAligned(const std::string& text, const Font& font,
                                                      const Rect& rect, TextAlignment alignment,
                                                      std::size_t from, std::size_t to);
    // The same two for `text` as draw() puts it into `rect` (an empty text: where its first
    // character would stand).
    static Rect insertionPoint(const std::string& text, const Font& font, const Rect& rect,
                               TextAlignment alignment, int numberOfLines, LineBreakMode mode,
                               std::size_t byteIndex);
    static std::vector<Rect> selectionRects(const std::string& text, const Font& font, const Rect& rect,
                                            TextAlignment alignment, int numberOfLines, LineBreakMode mode,
                                            std::size_t from, std::size_t to);

    // How editable text shows where typing goes: the insertion point as a bar at `at`, kept
    // inside `within`; the selection as boxes in a light wash of the insertion point's colour,
    // drawn under the text.
    static void fillInsertionPoint(graphics::DrawingContext& ctx, const Rect& at, const Rect& within,
                                   const Color& color);
    static void fillSelection(graphics::DrawingContext& ctx, const std::vector<Rect>& rects, const Rect& clip,
                              const Color& insertionPointColor);
};

} // namespace platform::ui
