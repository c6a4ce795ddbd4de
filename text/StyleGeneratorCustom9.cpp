/*
 * Fits each line to its own random width, then tilts and aligns all lines alike. The alignment and
 * the rotation are drawn once, before the per-line draws made while the entries are built, so
 * moving a draw changes which random value each choice receives.
 */
#include "text/StyleGeneratorCustom9.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom9::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    auto& utils = *styleGeneratorUtils;
    constexpr double kFitWidth = 100;
    const std::int64_t alignment = utils.randomIntegerFrom(0, 2);
    const float rotation = utils.randomFloatFrom(-5, 0);
    double widest = 0, height = 0;
    // Fills widest and height by reference, so it must run before the stacking callback below
    // copies widest.
    std::vector<LabelDetailInfoPtr> entries = fittedPlainEntries(
        lines, fonts, textAlignment, [&utils] { return kFitWidth * utils.randomFloatFrom(0.6f, 0.9f); },
        [](platform::graphics::Size box) { return box; }, widest, height,
        [](const std::string& line) { return line + "ai"; });
    for (auto& e : entries)
        e->flRotationDegree = static_cast<double>(rotation);
    stackFromTop(entries, [alignment, widest](double w) {
        return alignment == 0 ? 0 : alignment == 1 ? (widest - w) / 2 : widest - w;
    });
    return layout(std::move(entries), widest, height);
}

} // namespace tintora
