/*
 * Gives each line its own random font and a size fitted to a shared target width, then stacks the
 * lines from the left edge. Frames are set in two steps, first the vertical positions, then the
 * widening.
 */
#include "text/StyleGeneratorCustom8.h"

#include <algorithm>

namespace tintora {

StyleDetailInfoPtr StyleGeneratorCustom8::generateStyleForText(const std::string& text, bool isLineBreakOn,
                                                               std::int64_t textAlignment,
                                                               const StyleProperty* style) {
    if (!style || style->fontNames().empty()) return emptyLayout("the style names no font");
    const std::vector<std::string>& fonts = style->fontNames();
    const std::vector<std::string> lines =
        linesFor(text, isLineBreakOn, [this](std::int64_t n) { return halvesLineCount(n); });
    if (lines.empty()) return emptyLayout("the text gives no line");
    auto& utils = *styleGeneratorUtils;
    constexpr double kFitWidth = 100;
    std::vector<LabelDetailInfoPtr> entries;
    double widest = 0, height = 0;
    for (const std::string& line : lines) {
        // Drawn once and kept, because fitting, measuring and the entry must all use the same
        // font.
        const std::string font = randomFont(fonts);
        // The space is added before fitting, so the size and the box already allow for it.
        const std::string stored = " " + line;
        const float size = utils.calculateFontSizeForText(stored, kFitWidth, font);
        const auto box = utils.calculateSizeOfLabelForText(stored, font, size);
        auto e = entry(stored, font, size, textAlignment, LabelTypePlain, box);
        e->setTextColor(platform::graphics::Color::white());
        widest = std::max(widest, box.width);
        height += box.height;
        entries.push_back(e);
    }
    double y = 0;
    for (auto& e : entries) {
        const auto f = e->getFrame();
        e->setFrame({0, y, f.width(), f.height()});
        y += f.height();
    }
    for (auto& e : entries) {
        const auto f = e->getFrame();
        e->setFrame({f.origin.x, f.origin.y, f.width() * 1.5, f.height()});
    }
    return layout(std::move(entries), widest, height);
}

} // namespace tintora
