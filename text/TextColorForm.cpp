/*
 * Writes a colour as comma-separated numbers and reads it back. Six decimals are kept, so a
 * component of one third comes back as 0.333333.
 */
#include "text/TextColorForm.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tintora {

std::string TextColorForm::toString(const platform::graphics::Color& c) {
    char buf[128];
    // The comparison is exact: components that differ only beyond the sixth decimal print alike
    // but still take the four-part form.
    if (c.red == c.green && c.green == c.blue)
        std::snprintf(buf, sizeof buf, "%f, %f", c.red, c.alpha);
    else
        std::snprintf(buf, sizeof buf, "%f, %f, %f, %f", c.red, c.green, c.blue, c.alpha);
    return buf;
}

std::optional<platform::graphics::Color> TextColorForm::fromString(const std::string& text) {
    std::vector<float> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t next = text.find(", ", at);
        const std::string piece = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        char* end = nullptr;
        const float v = std::strtof(piece.c_str(), &end);
        // The number must use up the whole piece, so "0.5x" fails, and so does a trailing
        // separator, which leaves an empty last piece.
        if (piece.empty() || end != piece.c_str() + piece.size()) return std::nullopt;
        parts.push_back(v);
        if (next == std::string::npos) break;
        at = next + 2;
    }
    if (parts.size() == 2) return platform::graphics::Color(parts[0], parts[0], parts[0], parts[1]);
    if (parts.size() == 4) return platform::graphics::Color(parts[0], parts[1], parts[2], parts[3]);
    return std::nullopt;
}

} // namespace tintora
