/*
 * Sets each line in upper case with two fonts taking turns by word. A line is split again into
 * words, rebuilt in capitals with the position of each word noted, and measured with the fonts
 * laid over those positions. The entry stores the capitals and both font names, and the lines are
 * centred once the widest is known.
 */
#include "text/StyleGeneratorCustom3.h"

#include "platform/graphics/TextCase.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom3::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return squareRootLineCount(n, 0, 1); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    auto& utils = *styleGeneratorUtils;
    const std::string& first = fonts[0];
    // A style with one font uses it for both roles, so the alternation below needs no special
    // case.
    const std::string& second = fonts.size() > 1 ? fonts[1] : fonts[0];
    std::vector<LabelDetailInfoPtr> entries;
    double widest = 0;
    for (const std::string& line : lines) {
        // Words alternate between the two fonts: word 0 in the first, word 1 in the second...
        const std::vector<std::string> words = utils.splitIntoWords(line);
        std::string upper;
        platform::graphics::AttributedString measured;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (w) upper += ' ';
            // Positions are counted in the attributed string's own units on the upper-cased text,
            // since bytes or the original word could differ in length. "go far" becomes "GO FAR"
            // with spans (0, 2) and (3, 3); the joining space belongs to neither.
            const std::size_t start = platform::graphics::AttributedString(upper).length();
            upper += platform::graphics::TextCase::uppercased(words[w]);
            spans.emplace_back(start, platform::graphics::AttributedString(upper).length() - start);
        }
        measured = platform::graphics::AttributedString(upper);
        // The word index restarts with each line, so every line opens in the first font.
        for (std::size_t w = 0; w < spans.size(); ++w)
            measured.addFont(platform::graphics::Font::named(w % 2 ? second : first, 30), spans[w].first,
                             spans[w].second);
        const auto size =
            utils.calculateSizeOfLabelForAttributedText(measured, platform::graphics::Font::named(first, 30));
        auto e = entry(upper, first, 30, textAlignment, LabelTypeTwoFonts, size);
        e->strFontName2 = second;
        widest = std::max(widest, size.width);
        entries.push_back(e);
    }
    const double height = stackCentred(entries, widest, 0);
    return layout(std::move(entries), widest, height);
}

} // namespace tintora
