/*
 * Builds one configured view from one layout line. The frame is scaled and the styled string made
 * first, then the line's kind picks a label class and the options it receives, and rotation, a
 * clear background and an identifier go onto whichever view came out. Lengths pass through the two
 * scale factors, which the caller must set beforehand; ViewStyleGenerator does so when it sizes
 * the content view. The builders are const and read those factors at call time, so views made
 * earlier don't follow a later change.
 */
#include "text/ViewLabelGenerator.h"

#include "text/BezierFillOneTextLabel.h"
#include "text/BoxedTextLabel.h"
#include "text/CurveTextLabel2.h"
#include "text/CustomTextLabel.h"
#include "text/JustifiedTextLabel.h"
#include "text/LineAboveBelowTextLabel.h"
#include "text/LineOnSidesTextLabel.h"

#include "platform/graphics/Font.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::AttributedString;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

namespace {

// The stored alignment numbers: 0 left, 1 centre, 2 right, 3 justified.
platform::graphics::TextAlignment lineAlignment(const LabelDetailInfo& line) {
    // A missing alignment ends up centred, as do 1 and numbers outside the list.
    if (line.iTextAlignment.isNull()) return platform::graphics::TextAlignment::Center;
    switch (line.iTextAlignment.toInt()) {
    case 0:
        return platform::graphics::TextAlignment::Left;
    case 2:
        return platform::graphics::TextAlignment::Right;
    case 3:
        return platform::graphics::TextAlignment::Justified;
    default:
        return platform::graphics::TextAlignment::Center;
    }
}

// A null font name becomes an empty string, which Font::named then receives as the name.
std::string fontNameOf(const platform::foundation::Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

void rasterise(ui::View& v) {
    v.setBackgroundColor(Color::clear());
}

} // namespace

ViewLabelGenerator::ViewLabelGenerator() : styleGeneratorUtils(std::make_shared<StyleGeneratorUtils>()) {}

// Rounding is done per component, so the right edge can land beyond the exact one. At a factor of
// 0.5, x 3 and width 101 become 2 and 51: the edge is at 53 rather than 52.
Rect ViewLabelGenerator::getScaledRectFor(const Rect& r) const {
    return Rect(std::ceil(r.x() * flScaleWidth), std::ceil(r.y() * flScaleHeight),
                std::ceil(r.width() * flScaleWidth), std::ceil(r.height() * flScaleHeight));
}

// The colour argument is ignored: the string carries no colour, and the label's own text colour
// supplies it.
std::optional<AttributedString> ViewLabelGenerator::getAttributedStringFromLabelDetail(LabelDetailInfo& line,
                                                                                       const Color&) const {
    const std::string text = line.strText.isNull() ? std::string() : line.strText.toString();
    if (text.empty()) return std::nullopt;
    // Font size follows the height factor, while kerning below follows the width factor, so
    // unequal factors change the proportion between them.
    const double size = line.flFontSize.toDouble() * flScaleHeight;
    const Font font = Font::named(fontNameOf(line.strFontName), size);
    if (line.labelType == LabelTypeFirstCharacterScaled) {
        AttributedString out(text);
        const double factor =
            line.flFirstCharacterSizeFactor.isNull() ? 1.0 : line.flFirstCharacterSizeFactor.toDouble();
        // The base font must go on before the first character's font, because the two ranges
        // overlap at position 0. With size 20 and factor 1.5 the first character gets 30 and the
        // rest 20; a missing factor leaves them all equal.
        out.addFont(font, 0, out.length());
        out.addFont(font.withSize(size * factor), 0, 1);
        if (!line.flCharacterSpacing.isNull())
            out.addKerning(line.flCharacterSpacing.toDouble() * flScaleWidth, 0, out.length());
        out.setParagraphAlignment(lineAlignment(line));
        return out;
    }
    if (line.labelType == LabelTypeTwoFonts) {
        // Rejoining with single spaces gives the loop below a known layout: exactly one separator
        // between neighbouring words, whatever the split removed.
        const auto words = styleGeneratorUtils->splitIntoWords(text);
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i)
            joined += (i ? " " : "") + words[i];
        AttributedString out(joined);
        const Font second = Font::named(fontNameOf(line.strFontName2), size);
        std::size_t at = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Measured through AttributedString so that the count is in the same units as the
            // ranges, which need not be the bytes of std::string.
            const std::size_t n = AttributedString(words[i]).length();
            // Fonts alternate by word, and a space takes the font of the word before it. "Live
            // your life" gives ranges 0 to 5, 5 to 10 and 10 to 14, the last without a trailing
            // space.
            out.addFont(i % 2 == 0 ? font : second, at, n + (i + 1 < words.size() ? 1 : 0));
            at += n + 1;
        }
        out.setParagraphAlignment(lineAlignment(line));
        return out;
    }
    AttributedString out(text);
    out.addFont(font, 0, out.length());
    out.setParagraphAlignment(lineAlignment(line));
    return out;
}

// The inverse colour and the invert flag reach only the boxed and banner kinds; the other kinds
// are drawn with textColor alone.
ui::ViewPtr ViewLabelGenerator::generateLabelFromLabelDetailInfo(LabelDetailInfo& line,
                                                                 const Color& textColor,
                                                                 const Color& textColorInverse,
                                                                 bool isInvert) const {
    const Rect frame = getScaledRectFor(line.getFrame());
    const double fontSize = line.flFontSize.toDouble() * flScaleHeight;
    // A scaled size of zero or less is replaced by 1. This font is the label-wide one; the
    // attributed string works out its own fonts.
    const Font font = Font::named(fontNameOf(line.strFontName), fontSize > 0 ? fontSize : 1);
    const auto attributed = getAttributedStringFromLabelDetail(line, textColor);
    // The attributed text is set last, so no label-wide font or colour call follows it within this
    // helper. A line without text leaves the label with its font and colour but no string.
    auto setUp = [&](ui::Label& label) {
        label.setFont(font);
        label.setTextColor(textColor);
        label.setNumberOfLines(1);
        label.setLineBreakMode(ui::LineBreakMode::ByClipping);
        if (attributed) label.setAttributedText(*attributed);
    };
    // Generic because the two classes that use it are set through fields of the same names. A null
    // mask flag counts as false.
    auto boxedFlags = [&](auto& label) {
        label.colorToUse = textColor;
        label.colorToUseInverse = textColorInverse;
        label.isInvert = isInvert;
        label.boolTextMasked = !line.boolTextMasked.isNull() && line.boolTextMasked.toBool();
        label.boolDrawTextInRect = line.boolDrawTextInRect;
    };
    ui::ViewPtr view;
    switch (line.labelType) {
    case LabelTypeCurveUp:
    case LabelTypeCurveDown: {
        // Curved text is set as a plain string, so the line's alignment isn't applied. Both curve
        // kinds run the same code, so a difference in direction has to come from the line's
        // values. Radius and shift both use the width factor, which keeps their ratio intact.
        auto label = ui::make<CurveTextLabel2>(frame);
        label->setFont(font);
        label->adjustsFontSizeToFitWidth = true;
        label->minimumScaleFactor = 0.5;
        label->setText(line.strText.isNull() ? std::string() : line.strText.toString());
        label->setTextColor(textColor);
        label->radius = line.flRadius * flScaleWidth;
        label->setArcSize(line.flArcAngleDegree);
        label->shiftV = line.flShiftV * flScaleWidth;
        view = label;
        break;
    }
    case LabelTypeBoxed: {
        auto label = ui::make<BoxedTextLabel>(frame);
        setUp(*label);
        boxedFlags(*label);
        label->imgBackground = line.imgBackground;
        if (!line.isHorizontalLine.isNull() && line.isHorizontalLine.toBool()) label->setTextColor(textColor);
        view = label;
        break;
    }
    case LabelTypeBanner: {
        auto label = ui::make<BezierFillOneTextLabel>(frame);
        setUp(*label);
        boxedFlags(*label);
        view = label;
        break;
    }
    case LabelTypeLineAboveBelow: {
        auto label = ui::make<LineAboveBelowTextLabel>(frame);
        setUp(*label);
        view = label;
        break;
    }
    case LabelTypeLineOnSides: {
        auto label = ui::make<LineOnSidesTextLabel>(frame);
        setUp(*label);
        view = label;
        break;
    }
    case LabelTypeJustified:
    case LabelTypeOneLine: {
        std::shared_ptr<CustomTextLabel> label;
        if (line.labelType == LabelTypeJustified)
            label = ui::make<JustifiedTextLabel>(frame);
        else
            label = ui::make<CustomTextLabel>(frame);
        // These two kinds bypass the shared set-up: no single-line limit, clipping mode or stored
        // alignment is applied here. Their string holds just the font over its full length.
        label->setFont(font);
        label->setTextColor(textColor);
        if (!line.strText.isNull()) {
            AttributedString plain(line.strText.toString());
            plain.addFont(font, 0, plain.length());
            label->setAttributedText(plain);
        }
        view = label;
        break;
    }
    default: {
        auto label = ui::make<ui::Label>(frame);
        setUp(*label);
        // Lines with an enlarged first character may always shrink to fit the width; other kinds
        // landing here do so only when the line asks.
        if (line.labelType == LabelTypeFirstCharacterScaled || line.shouldAdjustFontSizeToFitWidth)
            label->adjustsFontSizeToFitWidth = true;
        if (line.labelType != LabelTypeFirstCharacterScaled && !line.flBorderWidth.isNull() &&
            line.flBorderWidth.toDouble() != 0) {
            // Rounding up keeps a thin border visible: a width of 1 at a factor of 0.3 still gives
            // 1 rather than 0.3.
            label->setBorderWidth(std::ceil(line.flBorderWidth.toDouble() * flScaleHeight));
            label->setBorderColor(textColor);
        }
        view = label;
        break;
    }
    }
    // The frame was given at creation, before the transform, so it describes the unrotated box.
    // Turning about the centre keeps the middle of the text in place; 90 degrees becomes about
    // 1.571 radians.
    if (!line.flRotationDegree.isNull()) {
        view->setAnchorPoint({0.5, 0.5});
        view->setTransform(
            platform::graphics::AffineTransform::rotation(line.flRotationDegree.toDouble() * M_PI / 180));
    }
    // Runs after the kind-specific set-up, so it replaces whatever background colour the label had
    // by then.
    rasterise(*view);
    view->accessibilityIdentifier = "StyleLabel";
    return view;
}

} // namespace tintora
