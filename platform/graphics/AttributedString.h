#pragma once
// Text with attributes over ranges of it: colour, font, kerning, baseline offset and
// underline, plus one paragraph style: its alignment and its line spacing (points added
// between one line's bottom and the next line's top). Ranges count Unicode code points; a character
// outside every range of an attribute keeps the default the drawing or measuring call gives
// (its font, its colour, no kerning, no offset, no underline). Where ranges of one attribute
// overlap, the later one wins.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::graphics {

// One attribute over a range; exactly one of the values is set.
struct TextAttributeRun {
    std::size_t charStart = 0;
    std::size_t charLength = 0;
    std::optional<Font> font;
    std::optional<double> kerning;        // extra advance after each character, in points
    std::optional<double> baselineOffset; // points, positive raises the text
    std::optional<bool> underline;
    bool covers(std::size_t index) const { return index >= charStart && index - charStart < charLength; }
    bool operator==(const TextAttributeRun& o) const {
        return charStart == o.charStart && charLength == o.charLength && font == o.font &&
               kerning == o.kerning && baselineOffset == o.baselineOffset && underline == o.underline;
    }
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text) : m_text(std::move(text)) {}

    const std::string& string() const { return m_text; }
    // The number of Unicode code points of the text.
    std::size_t length() const;

    void addForegroundColor(const Color& color, std::size_t location, std::size_t length) {
        m_colorRuns.push_back({location, length, color});
    }
    void addFont(const Font& font, std::size_t location, std::size_t length) {
        m_runs.push_back({location, length, font, std::nullopt, std::nullopt, std::nullopt});
    }
    void addKerning(double points, std::size_t location, std::size_t length) {
        m_runs.push_back({location, length, std::nullopt, points, std::nullopt, std::nullopt});
    }
    void addBaselineOffset(double points, std::size_t location, std::size_t length) {
        m_runs.push_back({location, length, std::nullopt, std::nullopt, points, std::nullopt});
    }
    void addUnderline(bool on, std::size_t location, std::size_t length) {
        m_runs.push_back({location, length, std::nullopt, std::nullopt, std::nullopt, on});
    }
    void setParagraphAlignment(TextAlignment alignment) { m_alignment = alignment; }
    void setParagraphLineSpacing(double points) { m_lineSpacing = points; }

    const std::vector<TextColorRun>& colorRuns() const { return m_colorRuns; }
    const std::vector<TextAttributeRun>& attributeRuns() const { return m_runs; }
    std::optional<TextAlignment> paragraphAlignment() const { return m_alignment; }
    std::optional<double> paragraphLineSpacing() const { return m_lineSpacing; }

    // The colour drawn for the character at `index`, or `fallback` when no range holds it.
    Color colorAt(std::size_t index, const Color& fallback) const {
        Color c = fallback;
        for (const auto& r : m_colorRuns)
            if (index >= r.charStart && index < r.charStart + r.charLength) c = r.color;
        return c;
    }
    // The values in force at `index`, `fallback` standing for the font outside every range.
    Font fontAt(std::size_t index, const Font& fallback) const;
    double kerningAt(std::size_t index) const;
    double baselineOffsetAt(std::size_t index) const;

    bool operator==(const AttributedString&) const = default;

private:
    std::string m_text;
    std::vector<TextColorRun> m_colorRuns;
    std::vector<TextAttributeRun> m_runs;
    std::optional<TextAlignment> m_alignment;
    std::optional<double> m_lineSpacing;
};

} // namespace platform::graphics
