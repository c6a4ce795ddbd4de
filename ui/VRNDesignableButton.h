#pragma once
// A button with the designable view's corner radius and gradient, a choice of how its
// image fills it, and an optional dim-while-touched effect.

#include "platform/ui/Button.h"
#include "ui/DesignableGradient.h"

namespace tintora {

class VRNDesignableButton : public platform::ui::Button {
public:
    using Button::Button;
    static std::shared_ptr<VRNDesignableButton> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNDesignableButton>(frame, platform::ui::ButtonType::Custom);
    }
    std::string className() const override { return "VRNDesignableButton"; }
    void didCreate() override;

    void setCornerRadius(double r);
    double cornerRadius() const { return View::cornerRadius(); }
    const platform::ui::Color& gradientColorFrom() const { return m_gradient.from; }
    void setGradientColorFrom(const platform::ui::Color& c);
    const platform::ui::Color& gradientColorTo() const { return m_gradient.to; }
    void setGradientColorTo(const platform::ui::Color& c);
    bool gradientColorTypeVertical() const { return m_gradient.vertical; }
    void setGradientColorTypeVertical(bool v);
    long imageContentMode() const { return m_imageContentMode; }
    // 0 scale to fill, 1 aspect fit, 2 aspect fill; anything else scale to fill.
    void setImageContentMode(long mode);
    bool enableTouchEffect() const { return m_enableTouchEffect; }
    void setEnableTouchEffect(bool enable);
    void applyTouchEffect();
    void removeTouchEffect();

private:
    void rebuildGradient();
    DesignableGradient m_gradient;
    long m_imageContentMode = 0;
    bool m_enableTouchEffect = false;
    int m_touchTargets[2] = {0, 0};
};

} // namespace tintora
