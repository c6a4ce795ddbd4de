#pragma once
// The side menu's button: rounded, and it shrinks a little while the finger is on it. The
// view that shrinks is the button itself unless a subclass names another.

#include "platform/ui/Button.h"

namespace tintora {

class AllCustomButton : public platform::ui::Button {
public:
    static constexpr double kCornerRadius = 6;
    static constexpr double kPressedScale = 0.9;
    static constexpr double kPressDuration = 0.2;

    using platform::ui::Button::Button;
    std::string className() const override { return "AllCustomButton"; }
    void didCreate() override;

    // The view the press animation transforms.
    virtual platform::ui::View* getViewForTransform();

    bool beginTracking(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void endTracking(platform::ui::Touch* touch, const platform::ui::Event* event) override;
    void cancelTracking(const platform::ui::Event* event) override;

private:
    void animateTransformScale(double scale);
};

} // namespace tintora
