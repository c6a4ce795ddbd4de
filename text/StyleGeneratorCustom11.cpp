/*
 * Fits each line to its own random width, so that line sizes vary, then centres the lines in the
 * widest one and widens their entries.
 */
#include "text/StyleGeneratorCustom11.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom11::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                                std::int64_t textAlignment,
                                                                const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    auto& utils = *styleGeneratorUtils;
    constexpr double kFitWidth = 100;
    double widest = 0, height = 0;
    // The width is drawn anew for each line, between 50 and 90, after that line's font.
    std::vector<LabelDetailInfoPtr> entries = fittedPlainEntries(
        lines, fonts, textAlignment, [&utils] { return kFitWidth * utils.randomFloatFrom(0.5f, 0.9f); },
        [](platform::graphics::Size box) { return box; }, widest, height);
    // Centring must use the measured widths, so it comes before widening: with a widest of 90, a
    // line of 60 gets x = 15, then keeps it while its width grows to 90.
    stackFromTop(entries, [widest](double w) { return (widest - w) / 2; });
    widenFrames(entries, [](double w) { return w * 1.5; });
    return layout(std::move(entries), widest, height);
}

} // namespace tintora
