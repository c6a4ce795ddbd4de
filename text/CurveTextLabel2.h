#pragma once
// A line of text bent along an arc: each glyph stands on a circle of `radius` around the
// label's centre (moved by the shifts), turned to follow it. `arcSize` is the angle the whole
// line spans. A glyph sits at the middle of its own advance along the line, so a line whose
// arc is 0 is a straight line at height `radius`.

#include "platform/ui/Label.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tintora {

class CurveTextLabel2 : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "CurveTextLabel2"; }

    double blurShadow = 0;
    double radius = 0;
    bool dimsSubstitutedGlyphs = false;
    double shiftH = 0;
    double shiftV = 0;
    // Degrees in and out; kept in radians.
    void setArcSize(double degrees) {
        m_arcSize = degrees * M_PI / 180.0;
        setNeedsDisplay();
    }
    double arcSize() const { return m_arcSize * 180.0 / M_PI; }
    std::optional<platform::graphics::Color> shadowColor;
    platform::graphics::Point shadowOffset;

    // Where each glyph's baseline starts and how it is turned, in the label's bounds (y down).
    struct GlyphPlacement {
        platform::graphics::AffineTransform transform;
        double advance = 0;
    };
    std::vector<GlyphPlacement> glyphPlacements(const platform::graphics::Rect& rect) const;

    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

private:
    double m_arcSize = 0;
};

} // namespace tintora
