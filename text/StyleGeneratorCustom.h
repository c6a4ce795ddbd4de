#pragma once
// What the fixed-look style generators 1 to 11 share: their line counts, word distribution,
// font choice per line, measuring and placement. Each member reads only the style's fonts
// (and, for members 1 and 2, its background image name).
//
// Line counts for n words (with line break on; off, the text's own non-empty lines):
// - halves rule (members 5–11): h = floor(n / 2); h < 8: a draw from h to max(n − 1, h);
//   else floor(n / 2.5); then limited to 1…15;
// - square-root rules: floor(sqrt(n)) plus a draw from −1…1 (member 4) or 0…1 (member 3), one
//   less when that exceeds n, at most 15; member 4 at least 1;
// - odd rule (members 1 and 2): k = floor(sqrt(n)) + 2, minus 2 when n < k, at most 15; an even
//   k becomes k − 1 when n < 5, else k + 1; a count of 1 with at least 3 words becomes 3 or
//   stays 1 with equal chance.
// Word distribution: every line gets n / L words, each remaining word goes to a random line;
// members 1 and 2 give the first remaining word to the middle line (L / 2) and, with exactly
// one remaining word, make one random move of g ∈ {−1, 0, 1} words from a line of the lower
// half to one of the upper half, undone when a line would be left with none.
// Fonts per line: block rule (members 4–7: each font takes L / F consecutive lines, at least
// 1, the first L − bF blocks one more, lines past the blocks the first font), random rule
// (members 8–11), cycle rule (members 1 and 2: line mod F, minus 1 when L / 2 is even, −1
// wrapping to F − 1).
//
// A member that gets no line (no words, or only line feeds with line break off), or a style
// without fonts, gives an empty layout and a log line.

#include "text/StyleGenerator.h"

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tintora {

class StyleGeneratorCustom : public StyleGenerator {
public:
    using StyleGenerator::StyleGenerator;

    std::int64_t halvesLineCount(std::int64_t words) const;
    std::int64_t squareRootLineCount(std::int64_t words, std::int64_t lowDraw, std::int64_t minimum) const;
    // 0 when the words allow no odd count (no words).
    std::int64_t oddLineCount(std::int64_t words) const;
    std::vector<std::string> splitTextIntoLines(const std::string& text, std::int64_t lineCount,
                                                bool middleFirst = false) const;

    static std::string blockFont(std::int64_t line, const std::vector<std::string>& fonts,
                                 std::int64_t lines);
    static std::string cycleFont(std::int64_t line, const std::vector<std::string>& fonts,
                                 std::int64_t lines);
    std::string randomFont(const std::vector<std::string>& fonts) const;

    // The measured size of a line, its height limited to the font's line height.
    virtual platform::graphics::Size labelBoundingForText(const std::string& text,
                                                          const std::string& fontName, double fontSize) const;

protected:
    // The member's lines: its own count rule with line break on, else the text's own lines.
    template <class Count>
    std::vector<std::string> linesFor(const std::string& text, bool isLineBreakOn, Count count,
                                      bool middleFirst = false) const {
        if (!isLineBreakOn) return styleGeneratorUtils->splitTextIntoLines(text);
        const std::int64_t n = styleGeneratorUtils->numberOfWordsInText(text);
        if (n == 0) return {};
        const std::int64_t lines = count(n);
        if (lines <= 0) return {};
        return splitTextIntoLines(text, lines, middleFirst);
    }
    // Centres every entry in `width` and stacks them from y = 0 with `gap` between them;
    // answers the stack's height.
    static double stackCentred(std::vector<LabelDetailInfoPtr>& entries, double width, double gap);
    static LabelDetailInfoPtr entry(const std::string& text, const std::string& font, double size,
                                    std::int64_t alignment, std::int64_t type,
                                    platform::graphics::Size size2);
    static StyleDetailInfoPtr layout(std::vector<LabelDetailInfoPtr> entries, double width, double height);
    // One white plain entry per line storing the line after a space, in a random font (drawn
    // first) sized to fit the fitted text into `fitWidth()` (which may draw next); the fitted
    // text is the stored one unless `fitted` gives another. `box` turns the fitted text's
    // measured size into the entry's box. `widest` and `height` take the boxes' widest width
    // and summed height.
    std::vector<LabelDetailInfoPtr>
    fittedPlainEntries(const std::vector<std::string>& lines, const std::vector<std::string>& fonts,
                       std::int64_t alignment, const std::function<double()>& fitWidth,
                       const std::function<platform::graphics::Size(platform::graphics::Size)>& box,
                       double& widest, double& height,
                       const std::function<std::string(const std::string&)>& fitted = {}) const;
    // Stacks the entries from y = 0 without gaps, each at the x `left` gives for its width;
    // answers the stack's height.
    static double stackFromTop(std::vector<LabelDetailInfoPtr>& entries,
                               const std::function<double(double)>& left);
    // Gives every entry the width `width` gives for its own.
    static void widenFrames(std::vector<LabelDetailInfoPtr>& entries,
                            const std::function<double(double)>& width);
    // The widest of the lines in their block fonts at `size`.
    double widestInBlockFonts(const std::vector<std::string>& lines, const std::vector<std::string>& fonts,
                              double size) const;
    // The style's background image behind the layout, drawn apart from the text layer.
    static void setBackgroundImage(StyleDetailInfo& detail, const StyleProperty& style);
    // The horizontal rule entry of members 4 to 7.
    static LabelDetailInfoPtr getHorizontalLineWithWidth(double width, double height);
};

} // namespace tintora
