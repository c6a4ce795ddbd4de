/*
 * Converts a list of dictionaries into label rules, one parseLabelProperty call per usable entry.
 * Values are stored without being checked or combined; position codes, for instance, stay raw
 * until LabelProperty resolves them against a line count.
 */
#include "text/ParseLabelProperties.h"

#include "text/StylePropertyReading.h"

#include "platform/foundation/Log.h"

namespace tintora {

using platform::foundation::Value;

std::vector<LabelPropertyPtr> ParseLabelProperties::parseAllLabelProperties(const Value& rules) const {
    std::vector<LabelPropertyPtr> out;
    // Having no rules is normal and stays silent; only a value of another type is logged below.
    if (rules.isNull()) return out;
    const auto* array = rules.asArray();
    if (!array) {
        platform::foundation::log::warning("Style label rules are not a list; none read");
        return out;
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        const auto* rule = (*array)[i].asDictionary();
        if (!rule) {
            platform::foundation::log::warning("Style label rule " + std::to_string(i) +
                                               " is not a dictionary; skipped");
            // Skipping closes the gap: a list of dictionary, number, dictionary gives two rules,
            // so result positions can differ from the index in the log.
            continue;
        }
        out.push_back(parseLabelProperty(*rule));
    }
    return out;
}

LabelPropertyPtr
ParseLabelProperties::parseLabelProperty(const platform::foundation::Dictionary& rule) const {
    namespace rd = style_reading;
    // The style_reading helpers look keys up in a Value, so the dictionary is wrapped once for all
    // of them.
    const Value d(rule);
    auto p = std::make_shared<LabelProperty>();
    p->iLineNumberBegin = rd::integer(d, "LineNumberBegin");
    p->iLineNumberEnd = rd::integer(d, "LineNumberEnd");
    p->iLineNumber = rd::integer(d, "LineNumberExact");
    // Absent and empty font lists become the same empty vector here, whereas the generator list
    // below keeps absence distinct from an empty list.
    p->arrFontName = rd::texts(d, "FontNames").value_or(std::vector<std::string>{});
    p->arrMuLabelGenerators = rd::integers(d, "LabelGeneratorEnums");
    p->flLabelPropertyProbability = rd::number(d, "Probability");
    p->flBoundingWidthMinPct = rd::number(d, "WidthPctMin");
    p->flBoundingWidthMaxPct = rd::number(d, "WidthPctMax");
    p->flBoundingWidthPct = rd::number(d, "WidthPct");
    p->flRotationDegreeMin = rd::number(d, "RotationDegreeMin");
    p->flRotationDegreeMax = rd::number(d, "RotationDegreeMax");
    p->lineAboveText = rd::number(d, "LineAboveText");
    p->lineBelowText = rd::number(d, "LineBelowText");
    p->flWidthIncreasePct = rd::number(d, "WidthIncreasePct");
    p->flHeightIncreasePct = rd::number(d, "HeightIncreasePct");
    p->iTextAlignment = rd::integer(d, "TextAlignment");
    p->boolTextMasked = rd::flag(d, "TextMasked");
    p->strBackgroundImageName = rd::text(d, "BackgroundImageName");
    p->boolCanUseImageAsLayer = rd::flag(d, "CanUseImageAsLayer");
    // flBoundingWidth, flFontSize and boolTextColorInverse are not read from the dictionary and
    // leave here absent.
    return p;
}

} // namespace tintora
