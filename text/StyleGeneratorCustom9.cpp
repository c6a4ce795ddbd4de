#include "text/StyleGeneratorCustom9.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom9::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    auto& utils = *styleGeneratorUtils;
    constexpr double kFitWidth = 100;
    const std::int64_t alignment = utils.randomIntegerFrom(0, 2);
    const float rotation = utils.randomFloatFrom(-5, 0);
    std::vector<LabelDetailInfoPtr> entries;
    double widest = 0, height = 0;
    for (const std::string& line : lines) {
        const std::string font = randomFont(fonts);
        const std::string stored = " " + line;
        const std::string fitted = line + "ai";
        const float factor = utils.randomFloatFrom(0.6f, 0.9f);
        const float size = utils.calculateFontSizeForText(fitted, kFitWidth * factor, font);
        const auto box = utils.calculateSizeOfLabelForText(fitted, font, size);
        auto e = entry(stored, font, size, textAlignment, LabelTypePlain, box);
        e->setTextColor(platform::graphics::Color::white());
        e->flRotationDegree = static_cast<double>(rotation);
        widest = std::max(widest, box.width);
        height += box.height;
        entries.push_back(e);
    }
    double y = 0;
    for (auto& e : entries) {
        const auto f = e->getFrame();
        e->setFrame({alignment == 0   ? 0
                     : alignment == 1 ? (widest - f.width()) / 2
                                      : widest - f.width(),
                     y, f.width(), f.height()});
        y += f.height();
    }
    return layout(std::move(entries), widest, height);
}

} // namespace tintora
