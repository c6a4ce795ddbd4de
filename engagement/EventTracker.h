#pragma once
// The one door every analytics event goes through. Fire-and-forget: nothing comes back
// and nothing is queued here; the analytics sink stores and delivers the events.

#include "platform/foundation/Value.h"

#include <string>

namespace tintora {

class EventTracker {
public:
    EventTracker() = delete;

    static void tagEvent(const std::string& name);
    static void tagEvent(const std::string& name, const platform::foundation::Dictionary& attributes);
    // Screens are not tracked; kept so callers have one vocabulary.
    static void tagScreen(const std::string& screenName);
    // Sends nothing; only logs the value times 100 as a whole number.
    static void tagEventAttributesCustomerValueIncrease(const std::string& name,
                                                        const platform::foundation::Dictionary& attributes,
                                                        double number);
};

} // namespace tintora
