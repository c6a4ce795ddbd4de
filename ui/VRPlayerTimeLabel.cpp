/*
 * Splits whole seconds into clock fields and shows them as the label's text.
 */
#include "ui/VRPlayerTimeLabel.h"

#include <cstdio>

namespace tintora {

std::string VRPlayerTimeLabel::formattedTime(long seconds) {
    // For 3725, the remainder 125 gives 2 minutes and 5 seconds, hence "01:02:05".
    const long minutes = (seconds % 3600) / 60;
    const long secs = (seconds % 3600) % 60;
    char buf[48];
    if (seconds < 3600)
        std::snprintf(buf, sizeof buf, "%02ld:%02ld", minutes, secs);
    else
        std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, minutes, secs);
    return buf;
}

void VRPlayerTimeLabel::updateTimeLabel(long seconds) {
    setText(formattedTime(seconds));
}

} // namespace tintora
