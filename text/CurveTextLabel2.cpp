#include "text/CurveTextLabel2.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLine.h"

#include <cmath>

namespace tintora {

using platform::graphics::AffineTransform;

namespace {

platform::graphics::TextLine curveLine(const platform::ui::Label& label,
                                       const platform::ui::AttributedString& text) {
    return platform::graphics::TextLine(text, label.effectiveFont());
}

} // namespace

std::vector<CurveTextLabel2::GlyphPlacement>
CurveTextLabel2::glyphPlacements(const platform::graphics::Rect& rect) const {
    std::vector<GlyphPlacement> out;
    if (text().empty()) return out;
    const auto line = curveLine(*this, effectiveAttributedText());
    const double total = line.typographicBounds().width;
    if (line.clusters().empty() || total <= 0) return out;
    // Angles run as the line does: the first glyph at half the arc to the left of the top,
    // each next one turned by the arc's share of half its own and half the previous advance.
    // On top of the turn, a glyph keeps whatever of its distance from the line's middle the
    // arc does not already cover (all of it for a flat line, none when the arc's length at
    // `radius` equals the line's width).
    const double arc = m_arcSize;
    const double keep = 1.0 - radius * arc / total;
    const auto base =
        AffineTransform::translation(rect.midX() + shiftH, rect.midY() - shiftV).rotated(-arc / 2);
    double turned = 0;
    const auto& clusters = line.clusters();
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const double w = clusters[i].advance;
        turned += arc * ((i == 0 ? 0 : clusters[i - 1].advance / 2) + w / 2) / total;
        const double fromMiddle = clusters[i].x + w / 2 - total / 2;
        GlyphPlacement p;
        p.transform = base.rotated(turned).translated(-w / 2 + fromMiddle * keep, -radius);
        p.advance = w;
        out.push_back(p);
    }
    return out;
}

void CurveTextLabel2::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    if (text().empty()) return;
    const auto line = curveLine(*this, effectiveAttributedText());
    const auto places = glyphPlacements(rect);
    ctx.saveState();
    if (shadowColor) ctx.setShadow(*shadowColor, shadowOffset, blurShadow);
    for (std::size_t i = 0; i < places.size(); ++i)
        line.drawCluster(ctx, i, places[i].transform, textColor());
    ctx.restoreState();
}

} // namespace tintora
