/*
 * Sets a block of justified lines between two horizontal rules. It takes two passes: the first
 * measures every line to find the widest, the second builds the entries at that common width. The
 * rules are placed in the list as first and last entries, so the stacking positions them together
 * with the lines.
 */
#include "text/StyleGeneratorCustom4.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom4::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return squareRootLineCount(n, -1, 1); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    const auto L = static_cast<std::int64_t>(lines.size());
    auto& utils = *styleGeneratorUtils;
    (void)utils;
    std::vector<platform::graphics::Size> sizes;
    double widest = 0, heights = 0;
    for (std::int64_t i = 0; i < L; ++i) {
        // blockFont must get the same arguments here as in the second pass, so that a line is
        // measured in the font it is stored with.
        sizes.push_back(labelBoundingForText(lines[static_cast<std::size_t>(i)], blockFont(i, fonts, L), 18));
        widest = std::max(widest, sizes.back().width);
        heights += sizes.back().height;
    }
    std::vector<LabelDetailInfoPtr> entries{getHorizontalLineWithWidth(widest, 4)};
    for (std::int64_t i = 0; i < L; ++i)
        entries.push_back(entry(lines[static_cast<std::size_t>(i)], blockFont(i, fonts, L), 18, textAlignment,
                                LabelTypeJustified, {widest, sizes[static_cast<std::size_t>(i)].height}));
    entries.push_back(getHorizontalLineWithWidth(widest, 1));
    stackCentred(entries, widest, 0);
    // The 5 is the two rules, 4 + 1: two lines of 20 give a height of 45.
    return layout(std::move(entries), widest, heights + 5);
}

} // namespace tintora
