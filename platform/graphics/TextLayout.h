#pragma once
// A paragraph of text laid out in one font: measured as one line or wrapped at word
// boundaries to a width, optionally limited to a number of lines with a trailing ellipsis.
// Positions are in points with the origin at the top left of the first line box.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;

namespace platform::graphics {

class AttributedString;
class DrawingContext;

enum class TextAlignment { Left, Center, Right, Justified };

// A colour over a range of a text, counted in Unicode code points.
struct TextColorRun {
    std::size_t charStart = 0;
    std::size_t charLength = 0;
    Color color;
    bool operator==(const TextColorRun&) const = default;
};

class TextLayout {
public:
    struct Line {
        std::size_t byteStart = 0; // into the UTF-8 text
        std::size_t byteLength = 0;
        std::size_t charStart = 0; // in Unicode code points
        std::size_t charLength = 0;
        Rect frame;          // the line box
        double baseline = 0; // y of the baseline
    };
    // One grapheme cluster of a single-line layout, as drawn: its text and its advance.
    struct Cluster {
        std::string text;
        std::size_t charStart = 0;
        double x = 0;       // start of the cluster along the line
        double advance = 0; // kerning included
    };

    TextLayout(std::string text, Font font);
    // The attributed text's string with its fonts, kerning, baseline offsets, underlines,
    // colours and paragraph alignment; `font` stands where no font range applies.
    TextLayout(const AttributedString& text, Font font);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Wraps at word boundaries (long words break between characters); <= 0 for one line per
    // paragraph.
    void setWidth(double width);
    void setAlignment(TextAlignment alignment);
    // At most `lines` lines, the last one ending in "…" when text is cut (0 = no limit).
    void setMaxLines(int lines);
    // Extra space between lines, in points.
    void setLineSpacing(double spacing);

    const std::string& text() const { return m_text; }
    const Font& font() const { return m_font; }

    // The laid-out size: the widest line's advance and the sum of the line heights.
    Size size() const;
    int lineCount() const;
    std::vector<Line> lines() const;
    // Clusters of the text laid out on one line (only meaningful without wrapping).
    std::vector<Cluster> clusters() const;
    // The baseline of the first line, from the top.
    double firstBaseline() const;
    // Where an insertion point before the character at `byteIndex` (a UTF-8 offset; the text's
    // size for after its end) stands: x where that character starts, the height of its line.
    Rect caretRect(std::size_t byteIndex) const;
    // The boxes that cover the characters from `byteStart` to `byteEnd` as drawn, a line high:
    // one for each line the range spans (more where mixed-direction text splits a line), each
    // over the glyphs only, never out to the edge of the layout.
    std::vector<Rect> selectionRects(std::size_t byteStart, std::size_t byteEnd) const;

    // Colours for ranges of the text (later runs win where they overlap); the rest keeps the
    // colour given to draw().
    void setColorRuns(std::vector<TextColorRun> runs) { m_colorRuns = std::move(runs); }

    // Draws with the line box's top left at `origin`, in `color` (times the context's alpha).
    void draw(DrawingContext& ctx, Point origin, const Color& color) const;

    PangoLayout* pangoLayout() const { return m_layout; }

private:
    std::string m_text;
    Font m_font;
    PangoLayout* m_layout = nullptr;
    PangoAttrList* m_attrs = nullptr; // the attributed text's own attributes, without colours
    std::vector<TextColorRun> m_colorRuns;
};

} // namespace platform::graphics
