/*
 * Lays out text as plain white lines in one font and at one size. The guards run first, then the
 * text is cut into lines by one of two splitters, and each line is measured while the widest width
 * and the summed height build up. Only then can the frames be placed, because every line takes the
 * final widest width.
 */
#include "text/StyleGeneratorCustom12.h"

#include "platform/graphics/Font.h"

#include <cmath>

namespace tintora {

// Deals the words into rows in reading order. 5 words give k = 2 and extra = 1, so rows of 3 and
// 2. 7 words give k = 2 and extra = 3, so rows of 3, 3 and 1, as the words run out before the
// extras do.
std::vector<std::string> StyleGeneratorCustom12::splitTextIntoLines(const std::string& text) const {
    const std::vector<std::string> words = styleGeneratorUtils->splitIntoWords(text);
    const auto n = static_cast<std::int64_t>(words.size());
    const auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    std::int64_t extra = n - k * k;
    std::vector<std::string> lines;
    std::size_t next = 0;
    // Ends for any word count: one word or more makes k at least 1, so each pass uses up a word,
    // and no words skip the loop.
    while (next < words.size()) {
        std::vector<std::string> row;
        for (std::int64_t i = 0; i < k && next < words.size(); ++i)
            row.push_back(words[next++]);
        if (extra > 0) {
            --extra;
            if (next < words.size()) row.push_back(words[next++]);
        }
        lines.push_back(styleGeneratorUtils->concatWordsToFormLine(row));
    }
    return lines;
}

void StyleGeneratorCustom12::adjustLabelPositions(std::vector<LabelDetailInfoPtr>& lines, double maxWidth) {
    double y = 0;
    for (auto& line : lines) {
        const double h = line->getFrame().height();
        line->setFrame({0, y, maxWidth, h});
        y += h;
    }
}

StyleDetailInfoPtr StyleGeneratorCustom12::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                                std::int64_t textAlignment,
                                                                const StyleProperty* style) {
    if (!style) return emptyLayout("no style definition");
    if (style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::string& fontName = style->fontNames().front();
    if (platform::graphics::Font::named(fontName, kFontSize).isFallback())
        return emptyLayout("font \"" + fontName + "\" is not available");

    const std::vector<std::string> texts =
        isLineBreakOn ? splitTextIntoLines(text) : styleGeneratorUtils->splitTextIntoLines(text);
    std::vector<LabelDetailInfoPtr> lines;
    double maxWidth = 0, height = 0;
    for (const std::string& lineText : texts) {
        const auto size = styleGeneratorUtils->calculateSizeOfLabelForText(lineText, fontName, kFontSize);
        auto line = std::make_shared<LabelDetailInfo>();
        // Only the height of this frame survives; adjustLabelPositions replaces the origin and
        // width.
        line->setFrame({0, 0, size.width, size.height});
        line->strText = lineText;
        line->strFontName = fontName;
        line->flFontSize = kFontSize;
        line->labelType = LabelTypePlain;
        line->iTextAlignment = textAlignment;
        line->setTextColor(platform::graphics::Color::white());
        maxWidth = std::max(maxWidth, size.width);
        height += size.height;
        lines.push_back(std::move(line));
    }
    adjustLabelPositions(lines, maxWidth);
    auto detail = std::make_shared<StyleDetailInfo>();
    detail->setFrame({0, 0, maxWidth, height});
    detail->arrMuLabelDetailInfo = std::move(lines);
    return detail;
}

} // namespace tintora
