/*
 * Splits a text into lines, picks their fonts, measures them and places the resulting entries for
 * the fixed-look generators. A count rule gives the number of lines, `splitTextIntoLines` shares
 * the words among them, and the font helpers turn a line index or a random draw into a font name.
 * Entries start at the origin with only a size; the stacking helpers then position them and
 * `layout` wraps them up. The random draws go through the shared utils, so reordering calls
 * changes which draw serves which choice.
 */
#include "text/StyleGeneratorCustom.h"

#include "platform/graphics/Font.h"

#include <algorithm>
#include <cmath>

namespace tintora {

std::int64_t StyleGeneratorCustom::halvesLineCount(std::int64_t n) const {
    const std::int64_t h = n / 2;
    // For 7 words h is 3 and the draw runs from 3 to 6; for 16 words h is 8 and 16 / 2.5 gives 6.
    // One word gives 0, which the clamp below lifts to 1.
    std::int64_t count = h < 8 ? styleGeneratorUtils->randomIntegerFrom(h, std::max(n - 1, h))
                               : static_cast<std::int64_t>(static_cast<double>(n) / 2.5);
    return std::clamp<std::int64_t>(count, 1, 15);
}

std::int64_t StyleGeneratorCustom::squareRootLineCount(std::int64_t n, std::int64_t lowDraw,
                                                       std::int64_t minimum) const {
    std::int64_t count = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n))) +
                         styleGeneratorUtils->randomIntegerFrom(lowDraw, 1);
    // Keeps a high draw from asking for more lines than words: one word with a draw of 1 gives 2,
    // reduced to 1.
    if (count > n) count -= 1;
    return std::clamp<std::int64_t>(count, minimum, 15);
}

// Works out to 1 line for 2 words (3, less 2), 3 for 4 words (4 is even, n < 5), 5 for 10 words
// and 7 for 16 words (6 is even).
std::int64_t StyleGeneratorCustom::oddLineCount(std::int64_t n) const {
    if (n <= 0) return 0;
    std::int64_t k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n))) + 2;
    if (n < k) k -= 2;
    // The limit comes before the parity step: 15 is odd and an even 14 can only rise to 15, so the
    // result stays within 15.
    k = std::min<std::int64_t>(k, 15);
    if (k % 2 == 0) k = n < 5 ? k - 1 : k + 1;
    if (k == 1 && n >= 3 && styleGeneratorUtils->randomIntegerFrom(0, 1) == 1) k = 3;
    return k;
}

std::vector<std::string> StyleGeneratorCustom::splitTextIntoLines(const std::string& text, std::int64_t L,
                                                                  bool middleFirst) const {
    auto& utils = *styleGeneratorUtils;
    const std::vector<std::string> words = utils.splitIntoWords(text);
    if (L <= 0) return {};
    const auto w = static_cast<std::int64_t>(words.size());
    std::vector<std::int64_t> counts(static_cast<std::size_t>(L), w / L);
    std::int64_t remaining = w - L * (w / L);
    if (middleFirst && remaining > 0) {
        // With 7 words on 3 lines the counts 2, 2, 2 become 2, 3, 2 here. A leftover word implies
        // L is at least 2, so the range 0 to L / 2 - 1 below is never empty.
        counts[static_cast<std::size_t>(L / 2)] += 1;
        if (remaining == 1) {
            const std::int64_t g = utils.randomIntegerFrom(-1, 1);
            // i lies below L / 2 and j at or above it, so the two are different lines and the move
            // keeps the total word count.
            const auto i = static_cast<std::size_t>(utils.randomIntegerFrom(0, L / 2 - 1));
            const auto j = static_cast<std::size_t>(utils.randomIntegerFrom(L / 2, L - 1));
            counts[i] += g;
            counts[j] -= g;
            if (counts[i] <= 0 || counts[j] <= 0) {
                counts[i] -= g;
                counts[j] += g;
            }
        }
        remaining -= 1;
    }
    for (; remaining > 0; --remaining)
        counts[static_cast<std::size_t>(utils.randomIntegerFrom(0, L - 1))] += 1;
    std::vector<std::string> lines;
    std::size_t next = 0;
    for (std::int64_t c : counts) {
        // Lines take consecutive slices in the text's order. The counts add up to the number of
        // words, so none is dropped; a line with count 0 is still added, formed from no words.
        const std::size_t end =
            std::min(words.size(), next + static_cast<std::size_t>(std::max<std::int64_t>(c, 0)));
        lines.push_back(utils.concatWordsToFormLine({words.begin() + static_cast<std::ptrdiff_t>(next),
                                                     words.begin() + static_cast<std::ptrdiff_t>(end)}));
        next = end;
    }
    return lines;
}

std::string StyleGeneratorCustom::blockFont(std::int64_t line, const std::vector<std::string>& fonts,
                                            std::int64_t lines) {
    const auto F = static_cast<std::int64_t>(fonts.size());
    if (F == 0) return {};
    const std::int64_t b = std::max<std::int64_t>(1, lines / F);
    const std::int64_t longer = std::max<std::int64_t>(0, lines - b * F);
    std::int64_t start = 0;
    for (std::int64_t k = 0; k < F; ++k) {
        const std::int64_t size = b + (k < longer ? 1 : 0);
        if (line >= start && line < start + size) return fonts[static_cast<std::size_t>(k)];
        start += size;
    }
    return fonts.front();
}

std::string StyleGeneratorCustom::cycleFont(std::int64_t line, const std::vector<std::string>& fonts,
                                            std::int64_t lines) {
    const auto F = static_cast<std::int64_t>(fonts.size());
    if (F == 0) return {};
    std::int64_t index = line % F;
    // Five lines with three fonts shift by one, giving fonts 2, 0, 1, 2, 0; three lines do not
    // shift and give 0, 1, 2. With two fonts the shift puts the middle line on the second font for
    // any count above one.
    if ((lines / 2) % 2 == 0) index -= 1;
    if (index < 0) index = F - 1;
    return fonts[static_cast<std::size_t>(index)];
}

std::string StyleGeneratorCustom::randomFont(const std::vector<std::string>& fonts) const {
    return styleGeneratorUtils->getRandomElementFromListOfElements(fonts).value_or(std::string());
}

platform::graphics::Size StyleGeneratorCustom::labelBoundingForText(const std::string& text,
                                                                    const std::string& fontName,
                                                                    double fontSize) const {
    auto size = styleGeneratorUtils->calculateSizeOfLabelForText(text, fontName, fontSize);
    // Only the height is capped, the width stays as measured; for a size of zero or less no font
    // is looked up.
    if (fontSize > 0)
        size.height = std::min(size.height, platform::graphics::Font::named(fontName, fontSize).lineHeight());
    return size;
}

double StyleGeneratorCustom::stackCentred(std::vector<LabelDetailInfoPtr>& entries, double width,
                                          double gap) {
    double y = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto f = entries[i]->getFrame();
        // The gap goes between entries only, so the returned height has none before the first or
        // after the last. An entry wider than `width` gets a negative x.
        if (i > 0) y += gap;
        entries[i]->setFrame({(width - f.width()) / 2, y, f.width(), f.height()});
        y += f.height();
    }
    return y;
}

LabelDetailInfoPtr StyleGeneratorCustom::entry(const std::string& text, const std::string& font, double size,
                                               std::int64_t alignment, std::int64_t type,
                                               platform::graphics::Size box) {
    auto e = std::make_shared<LabelDetailInfo>();
    e->setFrame({0, 0, box.width, box.height});
    e->strText = text;
    e->strFontName = font;
    e->flFontSize = size;
    e->iTextAlignment = alignment;
    e->labelType = type;
    return e;
}

StyleDetailInfoPtr StyleGeneratorCustom::layout(std::vector<LabelDetailInfoPtr> entries, double width,
                                                double height) {
    auto detail = std::make_shared<StyleDetailInfo>();
    detail->setFrame({0, 0, width, height});
    // An explicit clear colour makes `getBackgroundColor` answer a value instead of nullopt.
    detail->setBackgroundColor(platform::graphics::Color::clear());
    detail->arrMuLabelDetailInfo = std::move(entries);
    return detail;
}

// Adds to `widest` and `height` without resetting them, so callers must pass them in initialised.
// `box` runs once per line, in line order, which lets it gather values of its own.
std::vector<LabelDetailInfoPtr> StyleGeneratorCustom::fittedPlainEntries(
    const std::vector<std::string>& lines, const std::vector<std::string>& fonts, std::int64_t alignment,
    const std::function<double()>& fitWidth,
    const std::function<platform::graphics::Size(platform::graphics::Size)>& box, double& widest,
    double& height, const std::function<std::string(const std::string&)>& fitted) const {
    auto& utils = *styleGeneratorUtils;
    std::vector<LabelDetailInfoPtr> entries;
    for (const std::string& line : lines) {
        const std::string font = randomFont(fonts);
        const std::string stored = " " + line;
        const std::string fitText = fitted ? fitted(line) : stored;
        // The size is chosen for the fitted text, while the entry keeps the stored one, so a
        // `fitted` that returns something else decides both size and box.
        const float size = utils.calculateFontSizeForText(fitText, fitWidth(), font);
        const auto frame = box(utils.calculateSizeOfLabelForText(fitText, font, size));
        auto e = entry(stored, font, size, alignment, LabelTypePlain, frame);
        e->setTextColor(platform::graphics::Color::white());
        widest = std::max(widest, frame.width);
        height += frame.height;
        entries.push_back(e);
    }
    return entries;
}

// `left` sees the entry's width at the time of the call, so an x that depends on the measured
// width needs this to run before `widenFrames`.
double StyleGeneratorCustom::stackFromTop(std::vector<LabelDetailInfoPtr>& entries,
                                          const std::function<double(double)>& left) {
    double y = 0;
    for (auto& e : entries) {
        const auto f = e->getFrame();
        e->setFrame({left(f.width()), y, f.width(), f.height()});
        y += f.height();
    }
    return y;
}

void StyleGeneratorCustom::widenFrames(std::vector<LabelDetailInfoPtr>& entries,
                                       const std::function<double(double)>& width) {
    for (auto& e : entries) {
        const auto f = e->getFrame();
        // The origin is kept, so widening extends an entry to the right only.
        e->setFrame({f.origin.x, f.origin.y, width(f.width()), f.height()});
    }
}

double StyleGeneratorCustom::widestInBlockFonts(const std::vector<std::string>& lines,
                                                const std::vector<std::string>& fonts, double size) const {
    const auto L = static_cast<std::int64_t>(lines.size());
    double widest = 0;
    for (std::int64_t i = 0; i < L; ++i)
        widest = std::max(
            widest,
            labelBoundingForText(lines[static_cast<std::size_t>(i)], blockFont(i, fonts, L), size).width);
    return widest;
}

void StyleGeneratorCustom::setBackgroundImage(StyleDetailInfo& detail, const StyleProperty& style) {
    detail.hasBackgroundImage = true;
    if (style.backgroundImageProperty && style.backgroundImageProperty->strImageName)
        detail.strBackgroundImage = *style.backgroundImageProperty->strImageName;
    detail.boolImageAsLayer = false;
}

LabelDetailInfoPtr StyleGeneratorCustom::getHorizontalLineWithWidth(double width, double height) {
    auto rule = std::make_shared<LabelDetailInfo>();
    rule->labelType = LabelTypeBoxed;
    rule->isHorizontalLine = true;
    rule->setFrame({0, 0, width, height});
    return rule;
}

} // namespace tintora
