#pragma once
// Text with colours over ranges of it, for labels and button titles. Ranges count Unicode
// code points; characters outside every range keep the label's own text colour.

#include "platform/graphics/TextLayout.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text) : m_text(std::move(text)) {}

    const std::string& string() const { return m_text; }
    const std::vector<graphics::TextColorRun>& colorRuns() const { return m_runs; }

    // Colours `length` characters from `location` (a later colour wins where ranges meet).
    void addForegroundColor(const graphics::Color& color, std::size_t location, std::size_t length) {
        m_runs.push_back({location, length, color});
    }
    // The colour drawn for the character at `index`, or `fallback` when no range holds it.
    graphics::Color colorAt(std::size_t index, const graphics::Color& fallback) const {
        graphics::Color c = fallback;
        for (const auto& r : m_runs)
            if (index >= r.charStart && index < r.charStart + r.charLength) c = r.color;
        return c;
    }

    bool operator==(const AttributedString&) const = default;

private:
    std::string m_text;
    std::vector<graphics::TextColorRun> m_runs;
};

} // namespace platform::ui
