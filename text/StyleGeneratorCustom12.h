#pragma once
// The generator every style of the text tool uses: one font (the style's first), size 15,
// white lines stacked top to bottom, each as wide as the widest so the alignment acts inside
// the line. With line break on the words form rows by the square-root rule (k = floor(sqrt(N))
// words a row, the first N - k² rows one word more); otherwise the text's own lines are kept.
//
// No definition, no font name, or a font name the fonts cannot resolve gives an empty layout
// and a log line; a text without words (or lines) gives an empty layout too.

#include "text/StyleGenerator.h"

#include <string>
#include <vector>

namespace tintora {

class StyleGeneratorCustom12 : public StyleGenerator {
public:
    static constexpr double kFontSize = 15;

    using StyleGenerator::StyleGenerator;

    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
    std::vector<std::string> splitTextIntoLines(const std::string& text) const;
    // Every line gets the frame (0, y, maxWidth, its height), y the heights above it.
    static void adjustLabelPositions(std::vector<LabelDetailInfoPtr>& lines, double maxWidth);
    static std::string getFontName() { return "SedgwickCo"; }
};

} // namespace tintora
