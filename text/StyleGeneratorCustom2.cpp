/*
 * Builds right-aligned lines with an enlarged first character and leaves room for a background
 * strip on the right. Each line is measured with the same scaling and spacing that its entry then
 * carries, so the stored size fits what the entry describes. Stacking must wait until the loop has
 * found the widest line.
 */
#include "text/StyleGeneratorCustom2.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom2::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines = linesFor(
        text, isLineBreakOn, [this](std::int64_t n) { return oddLineCount(n); }, true);
    if (lines.empty()) return emptyLayout("the text gives no line");
    const auto L = static_cast<std::int64_t>(lines.size());
    auto& utils = *styleGeneratorUtils;
    std::vector<LabelDetailInfoPtr> entries;
    double widest = 0, height = 0;
    for (std::int64_t i = 0; i < L; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        const std::string font = cycleFont(i, fonts, L);
        platform::graphics::AttributedString measured(line);
        // 30 × 1.25 = 37.5 for the first character only. This factor and the kerning of 5 must
        // match the two entry fields set below, or the measured size no longer fits the line.
        measured.addFont(platform::graphics::Font::named(font, 30 * 1.25), 0, 1);
        measured.addKerning(5, 0, measured.length());
        const auto size =
            utils.calculateSizeOfLabelForAttributedText(measured, platform::graphics::Font::named(font, 30));
        auto e = entry(line, font, 30, textAlignment, LabelTypeFirstCharacterScaled, size);
        e->flFirstCharacterSizeFactor = 1.25;
        e->flCharacterSpacing = 5;
        widest = std::max(widest, size.width);
        height += size.height;
        entries.push_back(e);
    }
    // The callback turns a line's width into its x: 120 wide in a widest of 200 starts at 80.
    stackFromTop(entries, [widest](double w) { return widest - w; });
    auto detail = layout(std::move(entries), widest + 25, height);
    setBackgroundImage(*detail, *style);
    // With a widest line of 200 the strip spans 210 to 225, leaving a gap of 10 after the text and
    // ending at the frame's edge.
    detail->rectBackgroundFrame = {widest + 10, 0, 15, height};
    detail->boolBackgroundFrameCustom = true;
    detail->xPosEnum = StylePositionEnd;
    detail->yPosEnum = StylePositionStart;
    return detail;
}

} // namespace tintora
