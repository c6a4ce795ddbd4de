/*
 * Fits lines in random fonts to one fixed width and stacks them at the left edge. The shared
 * fitting helper creates the entries, the box callback notes the measured widths on the way, and
 * two passes then set positions and final widths.
 */
#include "text/StyleGeneratorCustom10.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom10::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                                std::int64_t textAlignment,
                                                                const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    constexpr double kFitWidth = 100;
    double widest = 0, height = 0, widestMeasured = 0;
    // Every entry is as wide as the fitting width, whatever its text measures; the frame is as
    // wide as the widest measured text.
    std::vector<LabelDetailInfoPtr> entries = fittedPlainEntries(
        lines, fonts, textAlignment, [] { return kFitWidth; },
        [&widestMeasured](platform::graphics::Size box) {
            // The box returned has a fixed width, so `widest` ends up as 100; the real text widths
            // have to be collected here for the frame.
            widestMeasured = std::max(widestMeasured, box.width);
            return platform::graphics::Size{kFitWidth, box.height};
        },
        widest, height);
    stackFromTop(entries, [](double) { return 0.0; });
    widenFrames(entries, [](double) { return 150.0; });
    // The frame takes the measured width, not the 150 of the entries, which can therefore reach
    // past its right edge.
    return layout(std::move(entries), widestMeasured, height);
}

} // namespace tintora
