/*
 * Puts every line in a box of one common size with white text. The box comes from the first line's
 * height and the widest line, so both are measured before any entry is made. A single random gap
 * then spaces the whole stack.
 */
#include "text/StyleGeneratorCustom7.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom7::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    const auto L = static_cast<std::int64_t>(lines.size());
    auto& utils = *styleGeneratorUtils;
    const double widest = widestInBlockFonts(lines, fonts, 18);
    const double h = labelBoundingForText(lines[0], blockFont(0, fonts, L), 18).height;
    // For h = 20 and a widest line of 100, H is 30 and W is 130, and the gap falls between 9 and
    // 15.
    const double H = 1.5 * h, W = 1.5 * h + widest;
    const double gap = H * utils.randomFloatFrom(0.3f, 0.5f);
    std::vector<LabelDetailInfoPtr> entries;
    for (const std::string& line : lines) {
        auto e = entry(line, fonts[0], 18, textAlignment, LabelTypeBoxed, {W, H});
        e->setTextColor(platform::graphics::Color::white());
        e->boolTextMasked = false;
        e->boolDrawTextInRect = true;
        entries.push_back(e);
    }
    stackCentred(entries, W, gap);
    // Gaps lie only between boxes, hence L - 1; the check for no lines above keeps that from going
    // negative.
    return layout(std::move(entries), W, H * static_cast<double>(L) + gap * static_cast<double>(L - 1));
}

} // namespace tintora
