/*
 * Holds at most one recording, and its presence is the switch: the note functions append while it
 * exists and otherwise do nothing. The record stores plain view pointers, which do not keep the
 * views alive.
 */
#include "platform/ui/InteractionProbe.h"

#include "platform/ui/MainThreadCheck.h"

#include <optional>

namespace platform::ui {

namespace {
std::optional<InteractionProbe::Record>& current() {
    static std::optional<InteractionProbe::Record> record;
    return record;
}
} // namespace

void InteractionProbe::begin() {
    TINTORA_ASSERT_MAIN_THREAD();
    // Beginning again while a probe runs discards what was recorded so far.
    current().emplace();
}

InteractionProbe::Record InteractionProbe::end() {
    TINTORA_ASSERT_MAIN_THREAD();
    // Without a running probe this yields an empty record. The copy is taken before the reset
    // destroys the original.
    Record r = current().value_or(Record{});
    current().reset();
    return r;
}

bool InteractionProbe::active() {
    return current().has_value();
}

void InteractionProbe::noteControlEvent(const View* control) {
    if (current()) current()->controlsSent.push_back(control);
}

void InteractionProbe::noteControlTracked(const View* control) {
    if (current()) current()->controlsTracked.push_back(control);
}

void InteractionProbe::noteGesture(const View* view) {
    if (current()) current()->gestureViews.push_back(view);
}

void InteractionProbe::noteSelection(const View* cell) {
    if (current()) current()->selectedItems.push_back(cell);
}

} // namespace platform::ui
