#pragma once
// The on-canvas circle handle of the vignette and lens-blur tools: an outer ring, a centre
// dot and, for the lens blur, a middle ring `circleGap` points narrower than the outer one.
// It only draws; the tools move and size it and read its frame and gap.

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class PECircleView : public platform::ui::View {
public:
    static constexpr double kCenterCircleRadius = 10;
    using View::View;
    std::string className() const override { return "PECircleView"; }
    void didCreate() override;
    // A two-ring handle.
    static std::shared_ptr<PECircleView> initWithOuterCircleInFrame(const platform::ui::Rect& frame,
                                                                    double gap);

    void setFrame(const platform::ui::Rect& frame) override;
    void setFrameWithGap(const platform::ui::Rect& frame, double gap);
    void setCenterAndRedraw(platform::ui::Point center);
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected);
    double getOuterAndMidCircleGap() const { return circleGap; }
    static double getCenterCircleRadius() { return kCenterCircleRadius; }
    // YES when the middle ring would be no wider than the centre dot.
    bool isCenterAndMidCircleWidthSameForOuterRectSize(platform::ui::Size size) const;
    // The middle ring's rectangle for a view of this size (in the view's coordinates).
    platform::ui::Rect midCircleRect() const;

    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

    int numberOfCircle = 0;
    double circleGap = 20;
    platform::graphics::Color color = platform::graphics::Color::white(1, 0.6);

private:
    bool m_selected = true;
};

} // namespace tintora
