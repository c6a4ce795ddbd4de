/*
 * Maps text to capitals through GLib when it is valid UTF-8, otherwise byte by byte with toupper,
 * where the cast to unsigned char keeps high bytes from arriving as negative values.
 */
#include "platform/graphics/TextCase.h"

#include <glib.h>

#include <cctype>

namespace platform::graphics {

std::string TextCase::uppercased(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        std::string out = text;
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }
    gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    std::string out = upper ? upper : "";
    g_free(upper);
    return out;
}

} // namespace platform::graphics
