#pragma once
// A view with a corner radius and a two-colour gradient background, set as properties.
// Note the inverted name: `gradientColorTypeVertical` true gives a left-to-right gradient.

#include "platform/ui/View.h"
#include "ui/DesignableGradient.h"

namespace tintora {

class VRNDesignableView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<VRNDesignableView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNDesignableView>(frame);
    }
    std::string className() const override { return "VRNDesignableView"; }
    void didCreate() override;

    // Clips to the bounds and rounds the corners.
    void setCornerRadius(double r);
    double cornerRadius() const { return View::cornerRadius(); }
    const platform::ui::Color& gradientColorFrom() const { return m_gradient.from; }
    void setGradientColorFrom(const platform::ui::Color& c);
    const platform::ui::Color& gradientColorTo() const { return m_gradient.to; }
    void setGradientColorTo(const platform::ui::Color& c);
    bool gradientColorTypeVertical() const { return m_gradient.vertical; }
    void setGradientColorTypeVertical(bool v);

private:
    void rebuildGradient();
    DesignableGradient m_gradient;
};

} // namespace tintora
