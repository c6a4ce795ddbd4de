#pragma once
// A horizontal slider. Dragging the thumb (touches that start on it, with a small margin)
// moves the value by the finger's travel; `valueChanged` is sent while dragging when
// `continuous`, else once at the lift.

#include "platform/ui/Control.h"

#include <map>

namespace platform::ui {

class Slider : public Control {
public:
    using Control::Control;
    static std::shared_ptr<Slider> create(const Rect& frame = Rect(0, 0, 200, 31)) {
        return make<Slider>(frame);
    }
    std::string className() const override { return "UISlider"; }

    double value() const { return m_value; }
    // Clamped to [minimumValue, maximumValue]; sends no event.
    void setValue(double v, bool animated = false);
    double minimumValue() const { return m_min; }
    void setMinimumValue(double v);
    double maximumValue() const { return m_max; }
    void setMaximumValue(double v);
    bool continuous = true;

    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::optional<Color> thumbTintColor;
    void setThumbImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr thumbImage(unsigned state) const;
    ImagePtr currentThumbImage() const { return thumbImage(state()); }
    void setMinimumTrackImage(ImagePtr image, unsigned state = ControlStateNormal);
    void setMaximumTrackImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr minimumValueImage;
    ImagePtr maximumValueImage;

    virtual Rect trackRectForBounds(const Rect& bounds) const;
    virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const;
    // The value the thumb centre at `x` (bounds coordinates) stands for.
    double valueForThumbCenterX(double x) const;
    static constexpr double kThumbSize = 28;
    static constexpr double kTrackHeight = 2;
    static constexpr double kThumbTouchMargin = 10;

    bool beginTracking(Touch* touch, const Event* event) override;
    bool continueTracking(Touch* touch, const Event* event) override;
    void endTracking(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size size) const override;
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    Size thumbSize() const;
    double m_value = 0, m_min = 0, m_max = 1;
    double m_grabOffset = 0;
    bool m_changedWhileTracking = false;
    std::map<unsigned, ImagePtr> m_thumbImages, m_minTrackImages, m_maxTrackImages;
};

} // namespace platform::ui
