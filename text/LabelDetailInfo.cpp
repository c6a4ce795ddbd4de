/*
 * Holds one layout line and converts it to and from the dictionary form. Frame and colour each
 * live twice, as text for storage and as a parsed cache: the setters write both, while the getters
 * fill the cache from the text on demand. Reading a dictionary fills only the text forms, so
 * parsing waits until a getter is called. One table of member pointers drives the optional fields
 * in both directions.
 */
#include "text/LabelDetailInfo.h"

#include "text/TextColorForm.h"

#include "platform/graphics/GeometryStrings.h"

namespace tintora {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::graphics::GeometryStrings;

namespace {

// The optional fields of a line, in the order they are written and read.
struct LabelOptionalField {
    const char* key;
    Value LabelDetailInfo::*member;
};
// A row added here is both written and read, with no other change to the conversions. The keys are
// the stored names: after renaming one, the field is no longer found in dictionaries written
// before.
const LabelOptionalField kLabelOptionalFields[] = {
    {"strText", &LabelDetailInfo::strText},
    {"strFontName", &LabelDetailInfo::strFontName},
    {"flFontSize", &LabelDetailInfo::flFontSize},
    {"flFirstCharacterSizeFactor", &LabelDetailInfo::flFirstCharacterSizeFactor},
    {"flCharacterSpacing", &LabelDetailInfo::flCharacterSpacing},
    {"strFontName2", &LabelDetailInfo::strFontName2},
    {"iTextAlignment", &LabelDetailInfo::iTextAlignment},
    {"strFrame", &LabelDetailInfo::strFrame},
    {"strTextColor", &LabelDetailInfo::strTextColor},
    {"flBorderWidth", &LabelDetailInfo::flBorderWidth},
    {"flPaddingWidth", &LabelDetailInfo::flPaddingWidth},
    {"isHorizontalLine", &LabelDetailInfo::isHorizontalLine},
    {"flRotationDegree", &LabelDetailInfo::flRotationDegree},
    {"flBaselineOffset", &LabelDetailInfo::flBaselineOffset},
    {"boolTextMasked", &LabelDetailInfo::boolTextMasked},
    {"strImgBackgroundName", &LabelDetailInfo::strImgBackgroundName},
};

} // namespace

// Sets cache, flag and text together. Once the flag is set, getFrame() no longer looks at
// strFrame, so a later change of frame has to come through here.
void LabelDetailInfo::setFrame(const platform::graphics::Rect& rect) {
    m_frame = rect;
    m_frameAssigned = true;
    strFrame = GeometryStrings::fromRect(rect);
}

platform::graphics::Rect LabelDetailInfo::getFrame() {
    if (!m_frameAssigned) {
        m_frame = GeometryStrings::rectFrom(strFrame.isString() ? strFrame.toString() : std::string());
        // Set even when the text was missing or malformed, so the parse is not repeated; from then
        // on frameAssigned() also answers true.
        m_frameAssigned = true;
    }
    return m_frame;
}

void LabelDetailInfo::setTextColor(const platform::graphics::Color& color) {
    m_textColor = color;
    strTextColor = TextColorForm::toString(color);
}

std::optional<platform::graphics::Color> LabelDetailInfo::getTextColor() {
    // The cached colour wins over the text. When parsing yields no colour the cache stays empty,
    // and the next call tries again.
    if (!m_textColor && strTextColor.isString())
        m_textColor = TextColorForm::fromString(strTextColor.toString());
    return m_textColor;
}

std::string LabelDetailInfo::NSStringFromUIColor(const platform::graphics::Color& color) {
    return TextColorForm::toString(color);
}

std::optional<platform::graphics::Color> LabelDetailInfo::UIColorFromNSString(const std::string& text) {
    return TextColorForm::fromString(text);
}

Dictionary LabelDetailInfo::toDictionary() const {
    Dictionary d;
    d["labelType"] = labelType;
    for (const auto& f : kLabelOptionalFields) {
        const Value& v = this->*(f.member);
        // Null fields get no key at all, which lets fromDictionary() leave them null again.
        if (v.isString() || v.isNumber()) d[f.key] = v;
    }
    d["anchorPoint"] = GeometryStrings::fromPoint(anchorPoint);
    d["flRadius"] = flRadius;
    d["flArcAngleDegree"] = flArcAngleDegree;
    d["flShiftV"] = flShiftV;
    d["boolCanUseImageAsLayer"] = boolCanUseImageAsLayer;
    d["boolDrawTextInRect"] = boolDrawTextInRect;
    d["shouldAdjustFontSizeToFitWidth"] = shouldAdjustFontSizeToFitWidth;
    return d;
}

LabelDetailInfoPtr LabelDetailInfo::fromDictionary(const Dictionary& dictionary) {
    const Value entry(dictionary);
    auto line = std::make_shared<LabelDetailInfo>();
    line->labelType = entry["labelType"].toInt();
    for (const auto& f : kLabelOptionalFields) {
        const Value& v = entry[f.key];
        // Tested as in toDictionary(), so a value of another type leaves the fresh line's field
        // null.
        if (v.isString() || v.isNumber()) (*line).*(f.member) = v;
    }
    line->anchorPoint = GeometryStrings::pointFrom(entry["anchorPoint"].toString());
    // A radius or angle that began as a float, as the curve generator's do, survives this
    // unchanged; flShiftV is computed in double there and may come back slightly rounded.
    line->flRadius = static_cast<float>(entry["flRadius"].toDouble());
    line->flArcAngleDegree = static_cast<float>(entry["flArcAngleDegree"].toDouble());
    line->flShiftV = static_cast<float>(entry["flShiftV"].toDouble());
    line->boolCanUseImageAsLayer = entry["boolCanUseImageAsLayer"].toBool();
    line->boolDrawTextInRect = entry["boolDrawTextInRect"].toBool();
    line->shouldAdjustFontSizeToFitWidth = entry["shouldAdjustFontSizeToFitWidth"].toBool();
    return line;
}

// Null lines are left out, so a generator's nullptr result does no harm here, but the array can be
// shorter than the input and its indexes need not match.
Array LabelDetailInfo::arrayOfDictionaries(const std::vector<LabelDetailInfoPtr>& lines) {
    Array out;
    for (const auto& line : lines)
        if (line) out.push_back(line->toDictionary());
    return out;
}

std::vector<LabelDetailInfoPtr> LabelDetailInfo::linesFromArray(const Array& dictionaries) {
    std::vector<LabelDetailInfoPtr> out;
    for (const auto& entry : dictionaries)
        if (const Dictionary* d = entry.asDictionary()) out.push_back(fromDictionary(*d));
    return out;
}

} // namespace tintora
