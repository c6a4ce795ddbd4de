#pragma once
// Style generator 0, the data-driven layout: a random box ratio r from the style's range
// (the box's longer side is 500), lines by the line-break rule, one label generator per line
// by the line's rule, optional horizontal rules above, between and below, one alignment for
// all entries, and a stack with each entry overlapping the gap below the previous one by one
// unit (y0 = −1, y(i+1) = y(i) + h(i) + gap − 1).
//
// Where the rules leave it open, this generator:
// - reads "the integer part of sqrt(n) times r" as k = max(1, floor(sqrt(n) · r)), an integer
//   so that n / k is the integer division the line counts use;
// - asks for min(n / k + 1, max) to max(n / k + 1 capped at n) lines: one word gives one line;
// - starts with the in-between flag set, so the first in-between rule can only come after a
//   line (a rule above the first line is the top rule's business);
// - gives an empty layout and a log line with no definition or a definition without fonts;
// - builds each line with a copy of its rule, so the definition is never changed by a run.

#include "text/LabelProperty.h"
#include "text/StyleAdditionalData.h"
#include "text/StyleGenerator.h"

#include <optional>
#include <vector>

namespace tintora {

class StyleGeneratorGeneric : public StyleGenerator {
public:
    static constexpr double kBoxSide = 500;
    enum RulePosition { RuleTop = 0, RuleInBetween = 1, RuleBottom = 2 };

    using StyleGenerator::StyleGenerator;

    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;

    // The line-count range for n words in a box of ratio r (see above).
    static std::pair<std::int64_t, std::int64_t> lineCountRange(std::int64_t words, double ratio);
    std::vector<LabelDetailInfoPtr> constructLabelsFromLines(const std::vector<std::string>& lines,
                                                             const StyleProperty& style,
                                                             StyleAdditionalData& data);
    std::int64_t getStyleAlignmentFromAvailableStyleAlignments(const StyleProperty& style) const;
    // The applicable rule with the strictly greatest chance (the earlier on ties; one with a
    // chance beats one without), or a new empty rule when none applies.
    static LabelProperty getLabelPropertyForLineNumber(std::int64_t line, std::int64_t totalLines,
                                                       const StyleProperty& style);
    std::int64_t getLabelGeneratorIndexForLabelProperties(const LabelProperty& rule) const;
    std::optional<double> getRotationDegreesWithLabelProperty(const LabelProperty& rule) const;
    // A rule entry at `position`, or nullptr: none when its flag is off, its chance absent, or
    // a draw u in [0, 1) has u − 0.01 > chance.
    LabelDetailInfoPtr lineAtPosition(RulePosition position, double width, double height,
                                      const StyleProperty& style) const;
    static void readjustPaddingOfLabels(std::vector<LabelDetailInfoPtr>& entries, double boundingWidth,
                                        std::int64_t styleAlignment);
    static void readjustLineGapOfLabels(std::vector<LabelDetailInfoPtr>& entries, double gap);
    static double getMaximumBoundingWidth(const std::vector<LabelDetailInfoPtr>& entries);
    static double getMaximumBoundingHeight(const std::vector<LabelDetailInfoPtr>& entries);
};

} // namespace tintora
