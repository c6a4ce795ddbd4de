/*
 * Answers attribute queries for one code point by scanning the runs from first to last and keeping
 * the latest match.
 */
#include "platform/graphics/AttributedString.h"

#include <glib.h>

namespace platform::graphics {

std::size_t AttributedString::length() const {
    return static_cast<std::size_t>(g_utf8_strlen(m_text.data(), static_cast<gssize>(m_text.size())));
}

Font AttributedString::fontAt(std::size_t index, const Font& fallback) const {
    const Font* f = &fallback;
    for (const auto& r : m_runs)
        if (r.font && r.covers(index)) f = &*r.font;
    return *f;
}

double AttributedString::kerningAt(std::size_t index) const {
    double k = 0;
    // The test is on the optional being set, not on its value, so a later run of 0 cancels an
    // earlier kerning.
    for (const auto& r : m_runs)
        if (r.kerning && r.covers(index)) k = *r.kerning;
    return k;
}

double AttributedString::baselineOffsetAt(std::size_t index) const {
    double o = 0;
    for (const auto& r : m_runs)
        if (r.baselineOffset && r.covers(index)) o = *r.baselineOffset;
    return o;
}

} // namespace platform::graphics
