/*
 * Builds a boxed line in a fixed order: font and size, text box, growth factors, image
 * proportions, and last the image itself. Shared font, size and bound are taken from the style's
 * working values, which must be filled in before the call. The image step reads the text, font and
 * frame back from the line, so these are set on it first.
 */
#include "text/LabelGeneratorBoxedRect.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextRenderer.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace tintora {

using platform::graphics::Size;

Size LabelGeneratorBoxedRect::adjustLabelSizeForImageSize(Size image, Size size) {
    // An image without extent has no proportions to follow, and the guard keeps the divisions
    // below from dividing by zero.
    if (image.width <= 0 || image.height <= 0) return size;
    // The larger ratio makes the result cover the box both ways. For an image of 200 × 100 and a
    // box of 120 × 90, k = max(0.6, 0.9) = 0.9, giving 180 × 90.
    const double k = std::max(size.width / image.width, size.height / image.height);
    return {image.width * k, image.height * k};
}

platform::graphics::ImagePtr LabelGeneratorBoxedRect::bundleImage(const std::string& name) {
    const auto& bundle = platform::foundation::Bundle::main();
    std::string path = bundle.pathForResource(name, "png");
    // The second lookup is for names that already carry their extension.
    if (path.empty()) path = bundle.pathForResource(name, "");
    if (path.empty()) return nullptr;
    auto decoded = platform::graphics::ImageCodec::decodeFile(path);
    return decoded.image;
}

platform::graphics::ImagePtr
LabelGeneratorBoxedRect::createImageForLabel(const platform::graphics::ImagePtr& image, LabelDetailInfo& line,
                                             const LabelProperty& rule) {
    // Returns the same image object, not a copy, when it may serve as a layer.
    if (rule.boolCanUseImageAsLayer.value_or(false) || !image) return image;
    // The line must already have its frame, text, font name and font size; the picture is drawn at
    // exactly the frame's size.
    const auto frame = line.getFrame();
    auto ctx = platform::graphics::DrawingContext::createImageContext(frame.size, false,
                                                                      platform::ui::Screen::main().scale());
    const platform::graphics::Rect box{0, 0, frame.width(), frame.height()};
    ctx->drawImage(image, box);
    const auto font =
        platform::graphics::Font::named(line.strFontName.toString(), line.flFontSize.toDouble());
    platform::graphics::TextRenderer::draw(*ctx, line.strText.toString(), font, box,
                                           platform::graphics::Color(0, 1, 0),
                                           platform::graphics::TextAlignment::Center);
    return ctx->makeImage();
}

LabelDetailInfoPtr LabelGeneratorBoxedRect::generateLabelViewForText(const std::string& text,
                                                                     const StyleProperty& style,
                                                                     LabelProperty& rule,
                                                                     StyleAdditionalData& data) {
    std::string fontName;
    float size = 0;
    // The shared size is used as it stands, without fitting this text to the rule's bounding
    // width.
    if (style.boolSameFontSize) {
        fontName = data.strFontName;
        size = static_cast<float>(data.flFontSize);
    } else {
        auto chosen = getFontNameWithStyleProperties(style, rule);
        if (!chosen) return noFont();
        fontName = *chosen;
        size = calculateFontSizeForText(text, fontName, rule);
    }
    // Catches an empty shared name, which the branch above does not check, as well as an empty
    // name in a font list.
    if (fontName.empty()) return noFont();
    Size box = style.boolSameBoundSize
                   ? data.szFixedBound
                   : styleGeneratorUtils->calculateSizeOfLabelForText(text, fontName, size);
    box = readjustWidthHeightOfRect(box, rule);
    platform::graphics::ImagePtr image;
    if (rule.strBackgroundImageName) image = bundleImage(*rule.strBackgroundImageName);
    // Comes after the growth factors so that the image keeps its proportions. A box of 100 × 40
    // with a height factor of 2 becomes 100 × 80, and an image of 200 × 100 then makes it 160 ×
    // 80.
    if (image) box = adjustLabelSizeForImageSize(image->size(), box);

    auto line = std::make_shared<LabelDetailInfo>();
    line->setFrame({0, 0, box.width, box.height});
    line->strText = text;
    line->strFontName = fontName;
    line->flFontSize = static_cast<double>(size);
    line->labelType = LabelTypeBoxed;
    if (rule.boolTextMasked) line->boolTextMasked = *rule.boolTextMasked;
    line->setTextColor(platform::graphics::Color::white());
    line->boolDrawTextInRect = true;
    if (image) {
        line->imgBackground = createImageForLabel(image, *line, rule);
        line->strImgBackgroundName = *rule.strBackgroundImageName;
        // False when the text is already painted into the image, so that it is not asked for a
        // second time.
        line->boolDrawTextInRect = rule.boolCanUseImageAsLayer.value_or(false);
    }
    return line;
}

} // namespace tintora
