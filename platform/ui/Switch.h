#pragma once
// An on/off switch: a tap (touch up inside) flips it and sends `valueChanged`.

#include "platform/ui/Control.h"

namespace platform::ui {

class Switch : public Control {
public:
    Switch() : Control(Rect(0, 0, kWidth, kHeight)) {}
    explicit Switch(const Rect& frame) : Control(Rect(frame.origin, {kWidth, kHeight})) {}
    static std::shared_ptr<Switch> create() { return make<Switch>(); }
    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return m_on; }
    // Sends no event.
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;
    static constexpr double kWidth = 51, kHeight = 31;

    void endTracking(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size) const override { return {kWidth, kHeight}; }
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    bool m_on = false;
};

} // namespace platform::ui
