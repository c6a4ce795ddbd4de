#pragma once
// One generated line of a text item: its label kind, texts, font and layout numbers.
// The optional fields are boxed values (text or number) that are null when the line has
// none; the rest always hold a value. The frame and the text colour are kept as text forms
// (what the store keeps) with caches parsed on first use.
//
// The dictionary form (what a project row keeps for each line): "labelType", "anchorPoint"
// (point text form), "flRadius", "flArcAngleDegree", "flShiftV" and the three flags
// "boolCanUseImageAsLayer", "boolDrawTextInRect", "shouldAdjustFontSizeToFitWidth" always;
// each optional field under its own name only when it is set. Reading makes a fresh line: a
// missing optional key leaves the field absent, a missing number gives 0 or false, and the
// three doubles read back in single precision. Entries that are not dictionaries are skipped.

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

// The line kinds of a layout, by the label that draws them.
enum LabelType : std::int64_t {
    LabelTypePlain = 0,
    LabelTypeCurveUp = 1,
    LabelTypeCurveDown = 2,
    LabelTypeBoxed = 3,
    LabelTypeLineAboveBelow = 4,
    LabelTypeLineOnSides = 5,
    LabelTypePlainBordered = 7,
    LabelTypeFirstCharacterScaled = 8,
    LabelTypeTwoFonts = 9,
    LabelTypeJustified = 10,
    LabelTypeBanner = 11,
    LabelTypeOneLine = 14,
};

class LabelDetailInfo;
using LabelDetailInfoPtr = std::shared_ptr<LabelDetailInfo>;

class LabelDetailInfo {
public:
    std::int64_t labelType = 0;
    platform::foundation::Value strText;
    platform::foundation::Value strFontName;
    platform::foundation::Value strFontName2;
    platform::foundation::Value strFrame;
    platform::foundation::Value strTextColor;
    platform::foundation::Value strImgBackgroundName;
    platform::foundation::Value flFontSize;
    platform::foundation::Value flFirstCharacterSizeFactor;
    platform::foundation::Value flCharacterSpacing;
    platform::foundation::Value iTextAlignment;
    platform::foundation::Value flBorderWidth;
    platform::foundation::Value flPaddingWidth;
    platform::foundation::Value isHorizontalLine;
    platform::foundation::Value flRotationDegree;
    platform::foundation::Value flBaselineOffset;
    platform::foundation::Value boolTextMasked;
    platform::graphics::Point anchorPoint;
    double flRadius = 0;
    double flArcAngleDegree = 0;
    double flShiftV = 0;
    bool boolCanUseImageAsLayer = false;
    bool boolDrawTextInRect = false;
    bool shouldAdjustFontSizeToFitWidth = false;
    // A boxed line's background image (never stored); its mask is this image over the frame.
    platform::graphics::ImagePtr imgBackground;

    // Stores the rectangle and its text form.
    void setFrame(const platform::graphics::Rect& rect);
    // The frame, parsed from its text form once when it was not set here (a zero rectangle
    // when the text is empty or malformed).
    platform::graphics::Rect getFrame();
    bool frameAssigned() const { return m_frameAssigned; }

    void setTextColor(const platform::graphics::Color& color);
    // The text colour, parsed once from its text form; nullopt when the line has none.
    std::optional<platform::graphics::Color> getTextColor();

    static std::string NSStringFromUIColor(const platform::graphics::Color& color);
    static std::optional<platform::graphics::Color> UIColorFromNSString(const std::string& text);

    platform::foundation::Dictionary toDictionary() const;
    static LabelDetailInfoPtr fromDictionary(const platform::foundation::Dictionary& dictionary);
    static platform::foundation::Array arrayOfDictionaries(const std::vector<LabelDetailInfoPtr>& lines);
    static std::vector<LabelDetailInfoPtr> linesFromArray(const platform::foundation::Array& dictionaries);

private:
    platform::graphics::Rect m_frame;
    bool m_frameAssigned = false;
    std::optional<platform::graphics::Color> m_textColor;
};

} // namespace tintora
