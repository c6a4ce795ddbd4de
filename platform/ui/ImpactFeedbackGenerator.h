#pragma once
// Impact haptics. This machine has no haptic device: each impact is counted (per style and
// in all) and written to the log, so screens and tests can see that it happened.

#include <string>

namespace platform::ui {

class ImpactFeedbackGenerator {
public:
    enum class Style { Light, Medium, Heavy, Soft, Rigid };
    explicit ImpactFeedbackGenerator(Style style = Style::Medium) : m_style(style) {}

    Style style() const { return m_style; }
    void prepare() {}
    void impactOccurred();

    static int impactCount();
    static int impactCount(Style style);
    static void resetCounts();
    static std::string styleName(Style style);

private:
    Style m_style;
};

} // namespace platform::ui
