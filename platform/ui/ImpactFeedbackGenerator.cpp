/*
 * Counts impacts per style in counters shared by all generators and logs each one. The counters
 * are atomic one by one, so a total taken while impacts arrive is not a single snapshot.
 */
#include "platform/ui/ImpactFeedbackGenerator.h"

#include "platform/foundation/Log.h"

#include <array>
#include <atomic>

namespace platform::ui {

namespace {
// The style's enum value is the index, so the array length must grow with `Style`. Being a local
// static, the array is built on first use.
std::array<std::atomic<int>, 5>& impactCounters() {
    static std::array<std::atomic<int>, 5> counters{};
    return counters;
}
} // namespace

void ImpactFeedbackGenerator::impactOccurred() {
    ++impactCounters()[static_cast<std::size_t>(m_style)];
    foundation::log::info("ImpactFeedbackGenerator:: impact " + styleName(m_style));
}

int ImpactFeedbackGenerator::impactCount() {
    int total = 0;
    for (auto& c : impactCounters())
        total += c.load();
    return total;
}

int ImpactFeedbackGenerator::impactCount(Style style) {
    return impactCounters()[static_cast<std::size_t>(style)].load();
}

void ImpactFeedbackGenerator::resetCounts() {
    for (auto& c : impactCounters())
        c = 0;
}

std::string ImpactFeedbackGenerator::styleName(Style style) {
    switch (style) {
    case Style::Light:
        return "light";
    case Style::Medium:
        return "medium";
    case Style::Heavy:
        return "heavy";
    case Style::Soft:
        return "soft";
    case Style::Rigid:
        return "rigid";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "medium";
}

} // namespace platform::ui
