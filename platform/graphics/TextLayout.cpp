/*
 * Lays out a paragraph with one Pango layout that lives as long as the object, and answers
 * questions about it or draws it. The constructors fix the text, font and attributes; the setters
 * change width, alignment, line limit and spacing, and each later query or draw sees their result,
 * so they come first. Positions in the text cross between two countings: attribute and colour runs
 * are in characters, Pango's indexes in bytes of the stored valid text. Lengths cross between
 * points and Pango units.
 */
#include "platform/graphics/TextLayout.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/DrawingContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

// Pango units per point, kept as a double so that dividing Pango's ints keeps the fraction: 1536 /
// 1024 gives 1.5, not 1.
constexpr double kUnit = PANGO_SCALE;

// Pango needs valid UTF-8; anything else is shown with replacement characters rather than
// refused or cut off.
std::string validUtf8(const std::string& s) {
    // A NUL byte inside the text fails this check too and is replaced below, so building the
    // result from a C string cuts nothing off.
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

// `byte` must be at most the size and stand at the start of a character or at the end; in "éa"
// byte 2 is character 1.
std::size_t charOffset(const std::string& s, std::size_t byte) {
    return static_cast<std::size_t>(g_utf8_pointer_to_offset(s.data(), s.data() + byte));
}

std::size_t charLength(const std::string& s) {
    return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
}

// The byte index of character `chars` of `s` (of `length` characters), at most its end:
// attribute runs are kept in characters, Pango's attributes in bytes.
guint byteOffset(const std::string& s, std::size_t chars, std::size_t length) {
    // The clamp matters because g_utf8_offset_to_pointer does not look for the end of the string.
    // For "éa", character 1 gives byte 2, and character 9 becomes character 2, which gives byte 3.
    return static_cast<guint>(
        g_utf8_offset_to_pointer(s.data(), static_cast<glong>(std::min(chars, length))) - s.data());
}

} // namespace

// Pango gets the repaired text, not the argument, so the byte indexes it reports fit m_text. The
// wrap mode has no effect until setWidth gives a positive width.
TextLayout::TextLayout(std::string text, Font font) : m_text(validUtf8(text)), m_font(std::move(font)) {
    m_layout = pango_layout_new(Font::pangoContext());
    pango_layout_set_font_description(m_layout, m_font.description());
    pango_layout_set_text(m_layout, m_text.data(), static_cast<int>(m_text.size()));
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
}

// The delegated constructor has already made m_layout and the valid m_text, against which the
// character ranges are converted here. Each run yields at most one Pango attribute, the first kind
// present in the order of the tests. Colours are kept aside in m_colorRuns and only meet the
// layout in draw().
TextLayout::TextLayout(const AttributedString& text, Font font) : TextLayout(text.string(), std::move(font)) {
    const auto length = charLength(m_text);
    auto byteAt = [&](std::size_t chars) { return byteOffset(m_text, chars, length); };
    m_attrs = pango_attr_list_new();
    for (const TextAttributeRun& run : text.attributeRuns()) {
        if (run.charLength == 0 || run.charStart >= length) continue;
        PangoAttribute* attr = nullptr;
        if (run.font)
            attr = pango_attr_font_desc_new(run.font->description());
        else if (run.kerning)
            attr = pango_attr_letter_spacing_new(static_cast<int>(std::lround(*run.kerning * kUnit)));
        else if (run.baselineOffset)
            attr = pango_attr_rise_new(static_cast<int>(std::lround(*run.baselineOffset * kUnit)));
        else if (run.underline)
            attr = pango_attr_underline_new(*run.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE);
        // A run with none of the four kinds leaves nothing to insert.
        if (!attr) continue;
        attr->start_index = byteAt(run.charStart);
        attr->end_index = byteAt(run.charStart + run.charLength);
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(m_attrs, attr);
    }
    // The layout takes its own reference to the list; ours stays in m_attrs for draw() to copy and
    // restore, and is released in the destructor.
    pango_layout_set_attributes(m_layout, m_attrs);
    if (auto alignment = text.paragraphAlignment()) setAlignment(*alignment);
    if (auto spacing = text.paragraphLineSpacing()) setLineSpacing(*spacing);
    m_colorRuns = text.colorRuns();
}

TextLayout::~TextLayout() {
    // Null when the layout was made from a plain string.
    if (m_attrs) pango_attr_list_unref(m_attrs);
    g_object_unref(m_layout);
}

void TextLayout::setWidth(double width) {
    // -1 turns wrapping off in Pango. A width of 100.5 points becomes 102912 units.
    pango_layout_set_width(m_layout, width > 0 ? static_cast<int>(width * kUnit) : -1);
}

void TextLayout::setAlignment(TextAlignment alignment) {
    // Both settings are written on each call, so leaving Justified also clears the flag. Justified
    // itself falls through to left alignment, which places the lines that Pango does not stretch.
    pango_layout_set_justify(m_layout, alignment == TextAlignment::Justified);
    pango_layout_set_alignment(m_layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                         : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
}

void TextLayout::setMaxLines(int lines) {
    if (lines > 0) {
        // Pango reads a negative height as a number of lines for each paragraph, so a limit of 2
        // is passed as -2. It heeds this only with a positive width and an ellipsize mode set,
        // which is why height and mode change together.
        pango_layout_set_height(m_layout, -lines);
        pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_END);
    } else {
        pango_layout_set_height(m_layout, -1);
        pango_layout_set_ellipsize(m_layout, PANGO_ELLIPSIZE_NONE);
    }
}

void TextLayout::setLineSpacing(double spacing) {
    // Negative spacing counts as zero; 1.5 points become 1536 units.
    pango_layout_set_spacing(m_layout, static_cast<int>(std::max(0.0, spacing) * kUnit));
}

Size TextLayout::size() const {
    PangoRectangle logical;
    // The logical extents are used rather than the ink ones, so spaces and the full line height
    // count even where nothing is painted.
    pango_layout_get_extents(m_layout, nullptr, &logical);
    if (m_text.empty()) return {0, 0}; // an empty string measures zero, not one empty line
    return {logical.width / kUnit, logical.height / kUnit};
}

int TextLayout::lineCount() const {
    // Pango reports one line even for an empty text; this keeps the count in step with size() and
    // lines().
    return m_text.empty() ? 0 : pango_layout_get_line_count(m_layout);
}

std::vector<TextLayout::Line> TextLayout::lines() const {
    std::vector<Line> out;
    if (m_text.empty()) return out;
    PangoLayoutIter* it = pango_layout_get_iter(m_layout);
    // The iterator starts on the first line, so the body runs before the first advance.
    do {
        // The line belongs to the layout and must not be released here.
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        Line l;
        l.byteStart = static_cast<std::size_t>(line->start_index);
        // Pango's line length leaves out the paragraph break: "ab\ncd" gives bytes 0 to 2 and 3 to
        // 5, and byte 2 is in neither line.
        l.byteLength = static_cast<std::size_t>(line->length);
        l.charStart = charOffset(m_text, l.byteStart);
        l.charLength = charOffset(m_text, l.byteStart + l.byteLength) - l.charStart;
        l.frame = Rect(logical.x / kUnit, logical.y / kUnit, logical.width / kUnit, logical.height / kUnit);
        l.baseline = pango_layout_iter_get_baseline(it) / kUnit;
        out.push_back(l);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

Rect TextLayout::caretRect(std::size_t byteIndex) const {
    PangoRectangle strong;
    // The strong position is where text of the layout's base direction would go in. An index past
    // the end is clamped to it, and an empty text still gives a caret as high as its one empty
    // line.
    pango_layout_get_cursor_pos(m_layout, static_cast<int>(std::min(byteIndex, m_text.size())), &strong,
                                nullptr);
    return Rect(strong.x / kUnit, strong.y / kUnit, 0, strong.height / kUnit);
}

// Cuts the byte range down to each line in turn and asks Pango for the x ranges of that part. For
// "ab\ncd" and the range 1 to 4, the first line gives 1 to 2 and the second 3 to 4; the break
// itself gets no box.
std::vector<Rect> TextLayout::selectionRects(std::size_t byteStart, std::size_t byteEnd) const {
    std::vector<Rect> out;
    byteEnd = std::min(byteEnd, m_text.size());
    if (byteStart >= byteEnd) return out;
    PangoLayoutIter* it = pango_layout_get_iter(m_layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        const auto lineStart = static_cast<std::size_t>(line->start_index);
        const std::size_t lineEnd = lineStart + static_cast<std::size_t>(line->length);
        const std::size_t from = std::max(byteStart, lineStart), to = std::min(byteEnd, lineEnd);
        // In a do-while loop `continue` goes to the condition, so the iterator still moves on to
        // the next line.
        if (from >= to) continue;
        int top = 0, bottom = 0;
        // This range includes the line's share of the spacing between lines, so the boxes of
        // neighbouring lines meet without a gap.
        pango_layout_iter_get_line_yrange(it, &top, &bottom);
        // Kept within the line's own characters, the ranges stop at its last glyph.
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, static_cast<int>(from), static_cast<int>(to), &ranges, &count);
        for (int i = 0; i < count; ++i) {
            // The array holds `count` pairs of start and end: {1024, 3072} is one box at x 1 with
            // width 2.
            const double x0 = ranges[2 * i] / kUnit, x1 = ranges[2 * i + 1] / kUnit;
            if (x1 > x0) out.emplace_back(x0, top / kUnit, x1 - x0, (bottom - top) / kUnit);
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

// Works in two passes: the iterator gives positions and start bytes in visual order, then the
// sorted starts tell where the text of each cluster ends.
std::vector<TextLayout::Cluster> TextLayout::clusters() const {
    std::vector<Cluster> out;
    if (m_text.empty()) return out;
    std::vector<std::size_t> starts;
    PangoLayoutIter* it = pango_layout_get_iter(m_layout);
    do {
        // The run is null there; `continue` still advances through the loop condition.
        if (!pango_layout_iter_get_run_readonly(it)) continue; // the end of a line
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(it, nullptr, &logical);
        auto start = static_cast<std::size_t>(pango_layout_iter_get_index(it));
        Cluster c;
        c.charStart = charOffset(m_text, start);
        c.x = logical.x / kUnit;
        c.advance = logical.width / kUnit;
        out.push_back(c);
        starts.push_back(start);
    } while (pango_layout_iter_next_cluster(it));
    pango_layout_iter_free(it);
    // A cluster's text runs to the next cluster start in logical order (visual order differs
    // in right-to-left runs).
    std::vector<std::size_t> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // With starts 4, 2, 0 in a text of 6 bytes, the cluster at 4 ends at 6, the one at 2 at 4
        // and the one at 0 at 2. Searching for a strictly greater start means that equal starts
        // get the same text, not an empty one.
        auto next = std::upper_bound(sorted.begin(), sorted.end(), starts[i]);
        std::size_t end = next == sorted.end() ? m_text.size() : *next;
        std::string piece = m_text.substr(starts[i], end - starts[i]);
        // A paragraph break has no cluster of its own, so it would stick to the one before: in
        // "a\nb" the first piece is "a\n" until trimmed.
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
            piece.pop_back();
        out[i].text = std::move(piece);
    }
    return out;
}

double TextLayout::firstBaseline() const {
    return pango_layout_get_baseline(m_layout) / kUnit;
}

void TextLayout::draw(DrawingContext& ctx, Point origin, const Color& color) const {
    if (m_text.empty()) return;
    ctx.drawCustom([&](cairo_t* cr, double alpha) {
        ctx.setCairoSource(cr, color, alpha);
        cairo_move_to(cr, origin.x, origin.y);
        if (m_colorRuns.empty()) {
            pango_cairo_show_layout(cr, m_layout);
            return;
        }
        // The runs as foreground attributes for this drawing only (the context's alpha is
        // folded in, as it is for the plain colour).
        PangoAttrList* attrs = m_attrs ? pango_attr_list_copy(m_attrs) : pango_attr_list_new();
        const auto length = charLength(m_text);
        auto byteAt = [&](std::size_t chars) { return byteOffset(m_text, chars, length); };
        auto level = [](double v) {
            // Clamped first, because a value above 1 would wrap around in 16 bits.
            return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
        };
        for (const auto& run : m_colorRuns) {
            if (run.charLength == 0 || run.charStart >= length) continue;
            const guint start = byteAt(run.charStart), end = byteAt(run.charStart + run.charLength);
            PangoAttribute* fg = pango_attr_foreground_new(level(run.color.red), level(run.color.green),
                                                           level(run.color.blue));
            PangoAttribute* fa =
                pango_attr_foreground_alpha_new(std::max<guint16>(1, level(run.color.alpha * alpha)));
            fg->start_index = fa->start_index = start;
            fg->end_index = fa->end_index = end;
            pango_attr_list_insert(attrs, fg);
            pango_attr_list_insert(attrs, fa);
        }
        // Although draw() is const, it changes the shared layout for a moment. The constructor's
        // attributes must be put back afterwards, or later measuring and drawing would keep these
        // colours and this alpha; a null m_attrs simply clears the list.
        pango_layout_set_attributes(m_layout, attrs);
        pango_cairo_show_layout(cr, m_layout);
        pango_layout_set_attributes(m_layout, m_attrs);
        pango_attr_list_unref(attrs);
    });
}

} // namespace platform::graphics
