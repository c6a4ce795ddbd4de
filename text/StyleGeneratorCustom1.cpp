/*
 * Builds the square layout in two passes. The first measures the lines and creates entries at the
 * origin while gathering the summed heights and the widest width; these give the side of the
 * square. The second works out each line's y outward from the middle line, and only then replaces
 * the frames.
 */
#include "text/StyleGeneratorCustom1.h"

#include "platform/graphics/Font.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom1::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    // The final `true` gives the first leftover word to the middle line.
    const std::vector<std::string> lines = linesFor(
        text, isLineBreakOn, [this](std::int64_t n) { return oddLineCount(n); }, true);
    if (lines.empty()) return emptyLayout("the text gives no line");
    const auto L = static_cast<std::int64_t>(lines.size());
    const std::int64_t middle = L / 2;
    std::vector<LabelDetailInfoPtr> entries;
    double heightsAt30 = 0, widest = 0;
    for (std::int64_t i = 0; i < L; ++i) {
        const std::string font = cycleFont(i, fonts, L);
        const double size = i == middle ? 33 : 30;
        const double w =
            styleGeneratorUtils->calculateSizeOfLabelForText(lines[static_cast<std::size_t>(i)], font, size)
                .width;
        const double h = platform::graphics::Font::named(font, size).lineHeight();
        // The middle line counts here with its height at 30 too, though its entry is sized at 33.
        heightsAt30 += platform::graphics::Font::named(font, 30).lineHeight();
        widest = std::max(widest, w);
        auto e = entry(lines[static_cast<std::size_t>(i)], font, size, textAlignment,
                       i == middle ? LabelTypeBoxed : LabelTypePlain, {w, h});
        if (i == middle) {
            e->boolDrawTextInRect = true;
            e->boolTextMasked = false;
        }
        entries.push_back(e);
    }
    // Heights adding up to 100 and a widest line of 80 give max(105, 88), a side of 105.
    const double side = std::max(1.05 * heightsAt30, 1.1 * widest);
    // The block's middle on the square's middle: the middle line centred (odd count) or the
    // boundary above it (even count), the others stacked up and down from it.
    const double middleHeight = entries[static_cast<std::size_t>(middle)]->getFrame().height();
    std::vector<double> ys(static_cast<std::size_t>(L));
    ys[static_cast<std::size_t>(middle)] = L % 2 ? side / 2 - middleHeight / 2 : side / 2;
    // Going up, a line is offset by its own height; going down, by the height of the line before
    // it.
    for (std::int64_t i = middle - 1; i >= 0; --i)
        ys[static_cast<std::size_t>(i)] =
            ys[static_cast<std::size_t>(i + 1)] - entries[static_cast<std::size_t>(i)]->getFrame().height();
    for (std::int64_t i = middle + 1; i < L; ++i)
        ys[static_cast<std::size_t>(i)] = ys[static_cast<std::size_t>(i - 1)] +
                                          entries[static_cast<std::size_t>(i - 1)]->getFrame().height();
    // Every entry spans the square: S wide, its font's line height high.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto f = entries[i]->getFrame();
        entries[i]->setFrame({0, ys[i], side, f.height()});
    }
    auto detail = layout(std::move(entries), side, side);
    setBackgroundImage(*detail, *style);
    return detail;
}

} // namespace tintora
