/*
 * Builds StyleProperty objects from either a font array or a property list, and can dump a style
 * as text. For the property list, control runs from file to root to single definition, and each
 * definition hands its nested background and label rules to the two member readers. Each stage can
 * also be called by itself with data already loaded. The dump goes the other way, turning fields
 * into lines through the shown overloads, and nothing here keeps styles between calls.
 */
#include "text/ParseStyleProperties.h"

#include "text/StylePropertyReading.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <sstream>

namespace tintora {

using platform::foundation::Array;
using platform::foundation::Value;
namespace tlog = platform::foundation::log;

std::vector<StylePropertyPtr>
ParseStyleProperties::parseAllStylePropertiesFromArray(const Array& fonts) const {
    std::vector<StylePropertyPtr> out;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const Value& entry = fonts[i];
        // The conditional yields a temporary Value, which the const reference keeps alive to the
        // end of the iteration. Entries that are not dictionaries get an empty Value and fail the
        // text test below.
        const Value& name = entry.asDictionary() ? entry["fontName"] : Value();
        if (!name.isString() || name.toString().empty()) {
            tlog::warning("Font list entry " + std::to_string(i) + " has no \"fontName\" text; skipped");
            continue;
        }
        auto style = std::make_shared<StyleProperty>();
        style->styleGeneratorEnum = 12;
        // stem drops any folder and only the last extension: "Sample-Bold.ttf" gives
        // "Sample-Bold", and "a.b.ttf" gives "a.b".
        style->arrMuFontNames =
            std::vector<std::string>{std::filesystem::path(name.toString()).stem().string()};
        out.push_back(style);
    }
    return out;
}

std::vector<StylePropertyPtr> ParseStyleProperties::parseAllStyleProperties() const {
    const std::string path = platform::foundation::Bundle::main().pathForResource(kResourceName, "plist");
    // No path means no styles and no log line, unlike a file that is found but fails to read,
    // which is logged with its error.
    if (path.empty()) return {};
    std::string error;
    auto root = platform::foundation::PropertyList::readFile(path, &error);
    if (!root) {
        tlog::warning(std::string("Style definitions cannot be read: ") + error);
        return {};
    }
    return parseAllStylePropertiesFromRoot(*root);
}

std::vector<StylePropertyPtr> ParseStyleProperties::parseAllStylePropertiesFromRoot(const Value& root) const {
    std::vector<StylePropertyPtr> out;
    // A root that is not a dictionary and a root key that holds no list both end as a null
    // pointer, so one check and one message cover them.
    const Array* styles = root.asDictionary() ? root[kRootKey].asArray() : nullptr;
    if (!styles) {
        tlog::warning(std::string("Style definitions have no \"") + kRootKey + "\" list");
        return out;
    }
    for (std::size_t i = 0; i < styles->size(); ++i) {
        const auto* definition = (*styles)[i].asDictionary();
        if (!definition) {
            tlog::warning("Style definition " + std::to_string(i) + " is not a dictionary; skipped");
            continue;
        }
        // Skipped definitions leave no placeholder, so a style's position in the result can be
        // lower than its index in the file.
        out.push_back(parseStyleProperty(*definition));
    }
    return out;
}

StylePropertyPtr
ParseStyleProperties::parseStyleProperty(const platform::foundation::Dictionary& definition) const {
    namespace rd = style_reading;
    const Value d(definition);
    auto s = std::make_shared<StyleProperty>();
    s->strStyleName = rd::text(d, "StyleName");
    s->strStyleImageName = rd::text(d, "StyleImageName");
    // A missing number becomes 0 and cannot be told from a stored 0 afterwards; the ratios below
    // stay absent instead.
    s->styleGeneratorEnum = rd::integer(d, "StyleGeneratorEnum").value_or(0);
    s->flMinRectRatio = rd::number(d, "MinRectRatio");
    s->flMaxRectRatio = rd::number(d, "MaxRectRatio");
    s->arrMuFontNames = rd::texts(d, "FontNames");
    s->fontPatternType = rd::integer(d, "FontPatternType").value_or(0);
    // Null when the definition has no background dictionary, so users of the style must test it.
    s->backgroundImageProperty =
        m_backgroundReader.parseBackgroundImageProperty(d["BackgroundImageProperty"]);
    s->arrMuArtworkAtTopImageNames = rd::texts(d, "ArtworkAtTopImageNames");
    s->flArtworkAtTopProbability = rd::number(d, "ArtworkAtTopProbability");
    s->arrMuArtworkAtBottomImageNames = rd::texts(d, "ArtworkAtBottomImageNames");
    s->flArtworkAtBottomProbability = rd::number(d, "ArtworkAtBottomProbability");
    // The line switches fall back to false, but their probabilities stay optional, so a missing
    // probability is not turned into 0.
    s->isHorizontalLineAtTop = rd::flag(d, "HorizontalLineAtTop").value_or(false);
    s->flHorizontalLineAtTopProbability = rd::number(d, "HorizontalLineAtTopProbability");
    s->isHorizontalLineAtBottom = rd::flag(d, "HorizontalLineAtBottom").value_or(false);
    s->flHorizontalLineAtBottomProbability = rd::number(d, "HorizontalLineAtBottomProbability");
    s->isHorizontalLineInBetween = rd::flag(d, "HorizontalLineInBetween").value_or(false);
    s->flHorizontalLineInBetweenProbability = rd::number(d, "HorizontalLineInBetweenProbability");
    s->paddingMask = rd::integer(d, "PaddingMask");
    // Never null: without usable rules the list is simply empty.
    s->arrMuLabelProperties = m_labelReader.parseAllLabelProperties(d["LabelProperties"]);
    s->flRotationDegreeMin = rd::number(d, "RotationDegreeMin");
    s->flRotationDegreeMax = rd::number(d, "RotationDegreeMax");
    s->LabelsRotationEnum = rd::integer(d, "LabelsRotationEnum");
    s->boolSameFontSize = rd::flag(d, "EqualFontSize").value_or(false);
    s->boolSameBoundSize = rd::flag(d, "EqualBoundSize").value_or(false);
    s->flFontSizePct = rd::number(d, "FontSizePct");
    s->flFixedWidthPct = rd::number(d, "FixedWidthPct");
    s->flFixedHeightPct = rd::number(d, "FixedHeightPct");
    s->arrLineGapPctLabelHeight = rd::numbers(d, "LineGapPctLabelHeight");
    s->arrStyleAlignmentEnums = rd::integers(d, "StyleAlignmentEnums");
    return s;
}

namespace {

// Being no template, this overload wins for optional strings and returns the text without going
// through a stream.
std::string shown(const std::optional<std::string>& v) {
    return v ? *v : "(null)";
}

template <class T> std::string shown(const std::optional<T>& v) {
    if (!v) return "(null)";
    std::ostringstream out;
    // Default stream formatting keeps six significant digits, so 0.12345678 is shown as 0.123457.
    out << *v;
    return out.str();
}

// More specialised than the overload above, so optional lists resolve to this one; the general
// version would try to stream a whole vector, which does not compile.
template <class T> std::string shown(const std::optional<std::vector<T>>& v) {
    if (!v) return "(null)";
    std::ostringstream out;
    out << "(";
    // The separator precedes each element but the first: 3 and 4 give "(3, 4)". An empty list
    // gives "()", which keeps it apart from the "(null)" of an absent one.
    for (std::size_t i = 0; i < v->size(); ++i)
        out << (i ? ", " : "") << (*v)[i];
    out << ")";
    return out.str();
}

} // namespace

std::vector<std::string> ParseStyleProperties::styleParsingValues(const StyleProperty& s) {
    // These 17 lines come first, then five per rule and one closing line, so a style with two
    // rules gives 28 entries. The dump is partial: rotation and alignment, among others, are left
    // out.
    std::vector<std::string> lines = {
        "StyleName = " + shown(s.strStyleName),
        "StyleImageName = " + shown(s.strStyleImageName),
        "Min Ratio: " + shown(s.flMinRectRatio),
        "Max Ratio: " + shown(s.flMaxRectRatio),
        "Font Names: " + shown(s.arrMuFontNames),
        "Art at top: " + shown(s.arrMuArtworkAtTopImageNames),
        "Art at top pb: " + shown(s.flArtworkAtTopProbability),
        "Art at bottom: " + shown(s.arrMuArtworkAtBottomImageNames),
        "Art at bottom pb: " + shown(s.flArtworkAtBottomProbability),
        "Horizontal line top: " + std::to_string(s.isHorizontalLineAtTop ? 1 : 0),
        "Horizontal line top pb: " + shown(s.flHorizontalLineAtTopProbability),
        "Horizontal line bottom: " + std::to_string(s.isHorizontalLineAtBottom ? 1 : 0),
        "Horizontal line bottom pb: " + shown(s.flHorizontalLineAtBottomProbability),
        "Horizontal line inBetween: " + std::to_string(s.isHorizontalLineInBetween ? 1 : 0),
        "Horizontal line inBetween pb: " + shown(s.flHorizontalLineInBetweenProbability),
        "Padding Mask: " + shown(s.paddingMask),
        "LabelProperties: ",
    };
    for (const auto& rule : s.arrMuLabelProperties) {
        // The parser here adds no null rules, but the list is a plain field that other code can
        // fill.
        if (!rule) continue;
        lines.push_back("Line Number Begin: " + shown(rule->iLineNumberBegin));
        lines.push_back("Line Number End: " + shown(rule->iLineNumberEnd));
        lines.push_back("Line Number Exact: " + shown(rule->iLineNumber));
        lines.push_back("Label Generator Enums: " + shown(rule->arrMuLabelGenerators));
        lines.push_back("Probability: " + shown(rule->flLabelPropertyProbability));
    }
    // A single entry of blank lines that sets consecutive styles apart in the log.
    lines.push_back("\n\n");
    return lines;
}

void ParseStyleProperties::printStyleParsingValues(const StyleProperty& style) {
    for (const std::string& line : styleParsingValues(style))
        tlog::info(line);
}

} // namespace tintora
