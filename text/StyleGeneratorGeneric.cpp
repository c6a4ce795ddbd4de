/*
 * Builds a layout from the rules in a style definition instead of a fixed design.
 * generateStyleForText draws a box shape, splits the text to suit it and passes the lines to
 * constructLabelsFromLines, which picks fonts, label rules and horizontal rules and then positions
 * everything. StyleAdditionalData carries the shared state between these steps: the box size must
 * be set before the labels are built, and its width is replaced by the measured one at the end.
 */
#include "text/StyleGeneratorGeneric.h"

#include "text/LabelGeneratorFactory.h"

#include "platform/graphics/AttributedString.h"

#include <algorithm>
#include <cmath>

namespace tintora {

// Turns a word count and box ratio into a range of line counts. 10 words at ratio 1.5 give k =
// floor(4.74) = 4 words a line, perLine = 2 and the range {3, 3}, so a wider box means fewer
// lines. The floor of 1 on k prevents a division by zero. When k is 1, perLine equals n and the
// pair is {n + 1, n}.
std::pair<std::int64_t, std::int64_t> StyleGeneratorGeneric::lineCountRange(std::int64_t n, double ratio) {
    const auto k = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(n)) * ratio)));
    const std::int64_t perLine = n / k;
    // For one word the lower end passes the upper one; the draw then keeps the lower end.
    const std::int64_t maxLines = std::min(perLine + 1, n);
    const std::int64_t minLines = std::max<std::int64_t>(perLine, 1) + 1;
    return {minLines, maxLines};
}

// Without a list the result is 1, which readjustPaddingOfLabels treats as centred. The check also
// ensures there is an element to dereference.
std::int64_t
StyleGeneratorGeneric::getStyleAlignmentFromAvailableStyleAlignments(const StyleProperty& style) const {
    if (!style.arrStyleAlignmentEnums || style.arrStyleAlignmentEnums->empty()) return 1;
    return *styleGeneratorUtils->getRandomElementFromListOfElements(*style.arrStyleAlignmentEnums);
}

// Picks the rule for a line without any random draw; the probability serves as a rank. A rule
// without one gives way to any later applicable rule, and otherwise only a strictly higher value
// wins, so ties keep the earlier. Applicable rules with none, 0.4, 0.7 and 0.7 yield the third.
// The result is a copy, which lets the caller change it without touching the style.
LabelProperty StyleGeneratorGeneric::getLabelPropertyForLineNumber(std::int64_t line, std::int64_t totalLines,
                                                                   const StyleProperty& style) {
    const LabelProperty* best = nullptr;
    for (const auto& rule : style.arrMuLabelProperties) {
        if (!rule || !rule->isPropertiesApplicableForLineNumber(line, totalLines)) continue;
        if (!best) {
            best = rule.get();
            continue;
        }
        const bool replace = !best->flLabelPropertyProbability ||
                             (rule->flLabelPropertyProbability &&
                              *rule->flLabelPropertyProbability > *best->flLabelPropertyProbability);
        if (replace) best = rule.get();
    }
    return best ? *best : LabelProperty{};
}

std::int64_t
StyleGeneratorGeneric::getLabelGeneratorIndexForLabelProperties(const LabelProperty& rule) const {
    if (!rule.arrMuLabelGenerators || rule.arrMuLabelGenerators->empty()) return 0;
    return *styleGeneratorUtils->getRandomElementFromListOfElements(*rule.arrMuLabelGenerators);
}

// Needs both ends of the range; with either absent there is no draw, and the caller leaves the
// entry's rotation as it is.
std::optional<double>
StyleGeneratorGeneric::getRotationDegreesWithLabelProperty(const LabelProperty& rule) const {
    if (!rule.flRotationDegreeMin || !rule.flRotationDegreeMax) return std::nullopt;
    return styleGeneratorUtils->randomFloatFrom(static_cast<float>(*rule.flRotationDegreeMin),
                                                static_cast<float>(*rule.flRotationDegreeMax));
}

LabelDetailInfoPtr StyleGeneratorGeneric::lineAtPosition(RulePosition position, double width, double height,
                                                         const StyleProperty& style) const {
    // Drawn even when the style has no rule at this position, so each call uses one random value
    // whatever the style says.
    const float u = styleGeneratorUtils->randomFloatFrom(0, 1);
    bool on = false;
    std::optional<double> chance;
    switch (position) {
    case RuleTop:
        on = style.isHorizontalLineAtTop, chance = style.flHorizontalLineAtTopProbability;
        break;
    case RuleInBetween:
        on = style.isHorizontalLineInBetween, chance = style.flHorizontalLineInBetweenProbability;
        break;
    case RuleBottom:
        on = style.isHorizontalLineAtBottom, chance = style.flHorizontalLineAtBottomProbability;
        break;
    }
    // The 0.01 tilts the test towards placing a rule: with a chance of 0.3, a draw of 0.305 still
    // passes, and a chance of 0 passes for draws up to about 0.01.
    if (!on || !chance || u - 0.01 > *chance) return nullptr;
    auto rule = std::make_shared<LabelDetailInfo>();
    rule->labelType = LabelTypeBoxed;
    rule->isHorizontalLine = true;
    // Sizes are fractions of the box passed in. By default a rule spans the full width and 2% of
    // the height, so 2 units in a box 100 high.
    rule->setFrame({0, 0, width * style.flHorizontalLineWidthPct.value_or(1),
                    height * style.flHorizontalLineHeightPct.value_or(0.02)});
    return rule;
}

double StyleGeneratorGeneric::getMaximumBoundingWidth(const std::vector<LabelDetailInfoPtr>& entries) {
    double w = 0;
    for (const auto& e : entries)
        w = std::max(w, e->getFrame().width());
    return w;
}

double StyleGeneratorGeneric::getMaximumBoundingHeight(const std::vector<LabelDetailInfoPtr>& entries) {
    double h = 0;
    for (const auto& e : entries)
        h = std::max(h, e->getFrame().height());
    return h;
}

// Sets x from the alignment: 0 left, 1 centred, 2 right. Any other value leaves x as it was.
void StyleGeneratorGeneric::readjustPaddingOfLabels(std::vector<LabelDetailInfoPtr>& entries,
                                                    double boundingWidth, std::int64_t styleAlignment) {
    for (auto& e : entries) {
        auto f = e->getFrame();
        switch (styleAlignment) {
        case 0:
            f.origin.x = 0;
            break;
        case 1:
            f.origin.x = (boundingWidth - f.width()) / 2;
            break;
        case 2:
            f.origin.x = boundingWidth - f.width();
            break;
        default:
            break;
        }
        e->setFrame(f);
    }
}

// Stacks the entries from y = -1, each overlapping its predecessor's end plus gap by 1. Heights of
// 20 with a gap of 10 give -1, 28 and 57. It must go front to back, since each step reads the
// frame just set before it.
void StyleGeneratorGeneric::readjustLineGapOfLabels(std::vector<LabelDetailInfoPtr>& entries, double gap) {
    double y = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto f = entries[i]->getFrame();
        if (i > 0) {
            const auto previous = entries[i - 1]->getFrame();
            y = previous.origin.y + previous.height() + gap - 1;
        }
        f.origin.y = y;
        entries[i]->setFrame(f);
    }
}

// Works in three stages: settle the shared font, size and gap in data, build the entries in
// reading order with rules between them, then align and stack the whole list. Label generators
// receive data, so the first stage has to finish before the loop starts.
std::vector<LabelDetailInfoPtr>
StyleGeneratorGeneric::constructLabelsFromLines(const std::vector<std::string>& lines,
                                                const StyleProperty& style, StyleAdditionalData& data) {
    auto& utils = *styleGeneratorUtils;
    data.flLabelGap = 0;
    data.styleAlignment = getStyleAlignmentFromAvailableStyleAlignments(style);
    if (style.boolSameFontSize && !lines.empty() && !style.fontNames().empty()) {
        data.strFontName = *utils.getRandomElementFromListOfElements(style.fontNames());
        const std::string* longest = &lines.front();
        // Longest means most characters, not greatest measured width, and the first of equals is
        // kept. Its fitted size then serves all lines.
        for (const auto& line : lines)
            if (platform::graphics::AttributedString(line).length() >
                platform::graphics::AttributedString(*longest).length())
                longest = &line;
        data.flFontSize = utils.calculateFontSizeForText(*longest, data.flWidth, data.strFontName);
        if (style.boolSameBoundSize) {
            // Measured before flFontSizePct is applied, so the shared box keeps the fitted size
            // while the text inside it is scaled.
            auto bound = utils.calculateSizeOfLabelForText(*longest, data.strFontName, data.flFontSize);
            // A style sharing one box without a size factor keeps the fitted size rather than
            // shrinking its text to nothing.
            data.flFontSize *= style.flFontSizePct.value_or(1);
            if (style.flFixedWidthPct) bound.width *= *style.flFixedWidthPct;
            if (style.flFixedHeightPct) bound.height *= *style.flFixedHeightPct;
            data.szFixedBound = bound;
            data.flLabelGap = bound.height / 2;
        }
        // Replaces the half-box gap set above. The height here is measured at the already scaled
        // font size.
        if (style.arrLineGapPctLabelHeight && !style.arrLineGapPctLabelHeight->empty()) {
            const double pct = *utils.getRandomElementFromListOfElements(*style.arrLineGapPctLabelHeight);
            data.flLabelGap =
                pct * utils.calculateSizeOfLabelForText(*longest, data.strFontName, data.flFontSize).height;
        }
    }

    std::vector<LabelDetailInfoPtr> entries;
    // lineAtPosition returns null when no rule is placed, and dropping nulls here keeps the list
    // free of them for the frame code below.
    auto add = [&](LabelDetailInfoPtr e) {
        if (e) entries.push_back(std::move(e));
    };
    add(lineAtPosition(RuleTop, data.flWidth, data.flHeight, style));
    // A style that gives the top rule a chance also tries an in-between rule before the first
    // line.
    bool ruleJustPlaced = !style.flHorizontalLineAtTopProbability;
    const auto total = static_cast<std::int64_t>(lines.size());
    for (std::int64_t i = 0; i < total; ++i) {
        // If no rule followed the previous line, this is a second try at the same spot. Two
        // neighbouring lines can therefore cost two draws, but get at most one rule between them.
        if (!ruleJustPlaced) add(lineAtPosition(RuleInBetween, data.flWidth, data.flHeight, style));
        LabelProperty rule = getLabelPropertyForLineNumber(i, total, style);
        rule.flBoundingWidth = data.flWidth;
        auto generator = LabelGeneratorFactory::sharedInstance().getLabelGenerator(
            getLabelGeneratorIndexForLabelProperties(rule), styleGeneratorUtils);
        LabelDetailInfoPtr entry =
            generator
                ? generator->generateLabelViewForText(lines[static_cast<std::size_t>(i)], style, rule, data)
                : nullptr;
        // A line whose generator is missing or returns null is left out, yet the rule after it is
        // still tried.
        if (entry) {
            if (auto rotation = getRotationDegreesWithLabelProperty(rule))
                entry->flRotationDegree = *rotation;
            entries.push_back(entry);
        }
        // Also runs after the last line, so an in-between rule can stand directly above the bottom
        // one.
        auto between = lineAtPosition(RuleInBetween, data.flWidth, data.flHeight, style);
        ruleJustPlaced = between != nullptr;
        add(std::move(between));
    }
    add(lineAtPosition(RuleBottom, data.flWidth, data.flHeight, style));

    // Horizontal rules count towards the width too, so a full-width rule keeps it at least as wide
    // as the drawn box.
    const double width = getMaximumBoundingWidth(entries);
    readjustPaddingOfLabels(entries, width, data.styleAlignment);
    readjustLineGapOfLabels(entries, data.flLabelGap);
    data.flWidth = width;
    return entries;
}

// The requested text alignment is ignored; the style's own list of alignments decides instead.
StyleDetailInfoPtr StyleGeneratorGeneric::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t, const StyleProperty* style) {
    if (!style) return emptyLayout("no style definition");
    bool anyFont = !style->fontNames().empty();
    // Fonts may come from the label rules alone, so the style is turned away only when neither
    // source names one.
    for (const auto& rule : style->arrMuLabelProperties)
        anyFont = anyFont || (rule && !rule->arrFontName.empty());
    if (!anyFont) return emptyLayout("the style names no font");

    auto& utils = *styleGeneratorUtils;
    StyleAdditionalData data;
    data.flRectRatio = utils.randomFloatFrom(static_cast<float>(style->flMinRectRatio.value_or(0)),
                                             static_cast<float>(style->flMaxRectRatio.value_or(0)));
    // The longer side is always kBoxSide: ratio 2 halves the height and ratio 0.5 halves the
    // width. Dividing only above 1 also means a ratio of 0, the result when both limits are
    // absent, is never a divisor.
    if (data.flRectRatio > 1) {
        data.flWidth = kBoxSide;
        data.flHeight = kBoxSide / data.flRectRatio;
    } else {
        data.flWidth = kBoxSide * data.flRectRatio;
        data.flHeight = kBoxSide;
    }
    std::vector<std::string> lines;
    if (isLineBreakOn) {
        const auto [minLines, maxLines] = lineCountRange(utils.numberOfWordsInText(text), data.flRectRatio);
        lines = utils.splitTextIntoLines(text, minLines, maxLines);
    } else {
        lines = utils.splitTextIntoLines(text);
    }
    auto entries = constructLabelsFromLines(lines, *style, data);
    // Without entries the drawn box height stands. Otherwise the bottom of the last entry counts,
    // which includes the start at -1: two entries of 20 with a gap of 10 end at 48.
    double height = data.flHeight;
    if (!entries.empty()) {
        const auto last = entries.back()->getFrame();
        height = last.origin.y + last.height();
    }
    auto detail = std::make_shared<StyleDetailInfo>();
    // The width has to be read before the entries are moved into the result below.
    detail->setFrame({0, 0, getMaximumBoundingWidth(entries), height});
    detail->setBackgroundColor(platform::graphics::Color::clear());
    detail->arrMuLabelDetailInfo = std::move(entries);
    return detail;
}

} // namespace tintora
