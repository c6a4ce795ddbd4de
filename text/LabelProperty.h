#pragma once
// One per-line rule of a style definition: which lines it applies to, the fonts and label
// generators it offers, and how the line is fitted. Every field may be absent, and absence
// differs from zero: several rules test presence.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// Position codes of a line range: the first, middle and last line of a text.
enum LinePositionCode : std::int64_t { LinePositionFirst = -1, LinePositionMiddle = 0, LinePositionLast = 1 };

class LabelProperty {
public:
    std::optional<std::int64_t> iLineNumberBegin, iLineNumberEnd; // position codes
    std::optional<std::int64_t> iLineNumber;                      // one exact line, zero-based
    std::vector<std::string> arrFontName; // when not empty it replaces the style's fonts
    std::optional<std::vector<std::int64_t>> arrMuLabelGenerators;
    std::optional<double> flLabelPropertyProbability;
    std::optional<double> flBoundingWidth; // set by the style generator while it runs
    std::optional<double> flFontSize;
    std::optional<double> flBoundingWidthPct, flBoundingWidthMinPct, flBoundingWidthMaxPct;
    std::optional<double> flRotationDegreeMin, flRotationDegreeMax;
    std::optional<double> lineAboveText, lineBelowText; // stored only
    std::optional<double> flWidthIncreasePct, flHeightIncreasePct;
    std::optional<std::int64_t> iTextAlignment;
    std::optional<bool> boolTextMasked;
    std::optional<std::string> strBackgroundImageName;
    std::optional<bool> boolCanUseImageAsLayer;
    std::optional<bool> boolTextColorInverse;

    // The zero-based line a position code stands for in a text of `totalLines` lines:
    // first 0, middle totalLines / 2 (rounded down), last totalLines - 1; -1 for any other
    // code or an absent one.
    static std::int64_t lineIndexForCode(std::optional<std::int64_t> code, std::int64_t totalLines);
    std::int64_t getBeginRangeIndexWithTotalLines(std::int64_t totalLines) const {
        return lineIndexForCode(iLineNumberBegin, totalLines);
    }
    std::int64_t getEndRangeIndexWithTotalLines(std::int64_t totalLines) const {
        return lineIndexForCode(iLineNumberEnd, totalLines);
    }
    // A rule with an exact line applies to that line only, whatever its range codes; else it
    // applies when it has both range codes and the line lies between their indices (both
    // included).
    bool isPropertiesApplicableForLineNumber(std::int64_t line, std::int64_t totalLines) const;
};

using LabelPropertyPtr = std::shared_ptr<LabelProperty>;

} // namespace tintora
