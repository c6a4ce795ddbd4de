/*
 * Splits whole seconds into zero-padded fields by integer division, so 3599 gives "59:59" and 3661
 * gives "01:01:01".
 */
#include "mediapicker/VRTimeLabel.h"

#include <cstdio>

namespace mediapicker {

std::string VRTimeLabel::timeText(std::int32_t s) {
    const long h = s / 3600, m = (s % 3600) / 60, sec = (s % 3600) % 60;
    char buf[48];
    if (h < 1)
        std::snprintf(buf, sizeof buf, "%02ld:%02ld", m, sec);
    else
        std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", h, m, sec);
    return buf;
}

} // namespace mediapicker
