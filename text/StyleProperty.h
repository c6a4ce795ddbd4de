#pragma once
// One text style: which generator lays the text out, its fonts, box ratio, decorative rules
// (horizontal lines), alignments, size and gap rules and its per-line rules. Fields may be
// absent, and absence differs from zero; the flags are plain booleans (off by default).

#include "text/BackgroundImageProperty.h"
#include "text/LabelProperty.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class StyleProperty {
public:
    std::optional<std::string> strStyleName;
    std::optional<std::string> strStyleImageName;
    std::int64_t styleGeneratorEnum = 0;
    std::optional<double> flMinRectRatio, flMaxRectRatio;
    std::optional<std::vector<std::string>> arrMuFontNames;
    std::int64_t fontPatternType = 0; // stored only
    BackgroundImagePropertyPtr backgroundImageProperty;
    std::optional<std::vector<std::string>> arrMuArtworkAtTopImageNames; // stored only
    std::optional<double> flArtworkAtTopProbability;                     // stored only
    std::optional<std::vector<std::string>> arrMuArtworkAtBottomImageNames;
    std::optional<double> flArtworkAtBottomProbability;
    std::optional<std::vector<std::string>> arrMuBorderImageNames; // no key in the file
    bool isHorizontalLineAtTop = false;
    std::optional<double> flHorizontalLineAtTopProbability;
    bool isHorizontalLineAtBottom = false;
    std::optional<double> flHorizontalLineAtBottomProbability;
    bool isHorizontalLineInBetween = false;
    std::optional<double> flHorizontalLineInBetweenProbability;
    std::optional<double> flHorizontalLineWidthPct, flHorizontalLineHeightPct; // no key in the file
    std::optional<std::int64_t> paddingMask;                                   // stored only
    std::optional<std::vector<std::int64_t>> arrStyleAlignmentEnums;
    bool boolSameFontSize = false;
    bool boolSameBoundSize = false;
    std::optional<double> flFontSizePct;
    std::optional<double> flFixedWidthPct, flFixedHeightPct;
    std::optional<std::vector<double>> arrLineGapPctLabelHeight;
    std::optional<double> flRotationDegreeMin, flRotationDegreeMax; // stored only
    std::optional<std::int64_t> LabelsRotationEnum;                 // stored only
    std::vector<LabelPropertyPtr> arrMuLabelProperties;

    // The style's fonts, or an empty list when it names none.
    const std::vector<std::string>& fontNames() const {
        static const std::vector<std::string> none;
        return arrMuFontNames ? *arrMuFontNames : none;
    }
};

using StylePropertyPtr = std::shared_ptr<StyleProperty>;

} // namespace tintora
