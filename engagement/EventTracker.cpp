/*
 * Logs event names and passes the events to the analytics sink, with the simulator switch as the
 * gate. The switch is read on each call, so a change applies from the next event on.
 */
#include "engagement/EventTracker.h"

#include "engagement/AnalyticConfig.h"
#include "platform/foundation/Log.h"
#include "platform/services/AnalyticsSink.h"

namespace tintora {

namespace log = platform::foundation::log;

void EventTracker::tagEvent(const std::string& name) {
    if (AnalyticConfig::isSimulatorMode()) return;
    log::info("Event : " + name);
    platform::services::AnalyticsSink::shared().logEvent(name);
}

void EventTracker::tagEvent(const std::string& name, const platform::foundation::Dictionary& attributes) {
    if (AnalyticConfig::isSimulatorMode()) return;
    // Attribute values can carry text the user chose, so they only reach a debug log.
    log::info("Event : " + name);
    // The level is tested first so that the dictionary is not turned into text when debug output
    // is off.
    if (log::level() <= log::Level::Debug)
        log::debug("Event : " + name + ", Attr : " + platform::foundation::describe(attributes));
    platform::services::AnalyticsSink::shared().logEvent(name, attributes);
}

void EventTracker::tagScreen(const std::string&) {}

void EventTracker::tagEventAttributesCustomerValueIncrease(const std::string&,
                                                           const platform::foundation::Dictionary&,
                                                           double number) {
    if (AnalyticConfig::isSimulatorMode()) return;
    // The cast cuts toward zero after the scaling: 2.5 is logged as 250, and 0.129 becomes 12.9
    // and then 12.
    log::logf(log::Level::Info, "Number is %lld", static_cast<long long>(number * 100));
}

} // namespace tintora
