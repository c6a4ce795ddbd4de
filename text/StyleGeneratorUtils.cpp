/*
 * Cuts text into words or lines, measures it and draws random values for the layout code. One word
 * splitter serves both the word count and the random line break, which joins its words again with
 * single spaces. The measuring overloads narrow step by step to one typeset line, and the
 * font-size fit calls them repeatedly. Both random draws read the same source, so adding or
 * reordering a draw changes the values that later ones get.
 */
#include "text/StyleGeneratorUtils.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLine.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace {

// Compares single bytes. In UTF-8 the bytes of a multi-byte character are all above 0x7F, so none
// of them matches, and a no-break space stays inside its word.
bool isWordSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::vector<std::string> StyleGeneratorUtils::splitIntoWords(const std::string& text) const {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (isWordSeparator(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before the next word
            // starts.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::int64_t StyleGeneratorUtils::numberOfWordsInText(const std::string& text) const {
    return static_cast<std::int64_t>(splitIntoWords(text).size());
}

std::vector<std::string> StyleGeneratorUtils::splitTextIntoLines(const std::string& text) const {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The bound includes the end position: text that ends in a line feed yields one last empty
    // piece, which is dropped like any other.
    while (at <= text.size()) {
        std::size_t next = text.find('\n', at);
        std::string line = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (!line.empty()) lines.push_back(std::move(line));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return lines;
}

std::vector<std::string> StyleGeneratorUtils::splitTextIntoLines(const std::string& text,
                                                                 std::int64_t minLines,
                                                                 std::int64_t maxLines) const {
    const std::vector<std::string> words = splitIntoWords(text);
    const auto total = static_cast<std::int64_t>(words.size());
    const std::int64_t count = randomIntegerFrom(minLines, maxLines);
    // For 10 words and a count of 3, base is 3; as 9 is below 10 it becomes 4, so the first two
    // lines take 4 or 5 words each. Drawing 4 and 4 leaves 2 for the last line, while 5 and 5 use
    // up the words and give only two lines. A count of zero or less puts all words on one line.
    std::int64_t base = count > 0 ? total / count : 0;
    if (base * base < total) base += 1;
    std::vector<std::string> lines;
    std::size_t next = 0;
    for (std::int64_t line = 1; next < words.size(); ++line) {
        std::int64_t take =
            line >= count ? total : randomIntegerFrom(std::max<std::int64_t>(base, 1), base + 1);
        take = std::max<std::int64_t>(take, 1);
        const std::size_t end = std::min(words.size(), next + static_cast<std::size_t>(take));
        lines.push_back(concatWordsToFormLine({words.begin() + static_cast<std::ptrdiff_t>(next),
                                               words.begin() + static_cast<std::ptrdiff_t>(end)}));
        next = end;
    }
    return lines;
}

std::string StyleGeneratorUtils::concatWordsToFormLine(const std::vector<std::string>& words) const {
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) line += ' ';
        line += words[i];
    }
    return line;
}

platform::graphics::Size StyleGeneratorUtils::calculateSizeOfLabelForText(const std::string& text,
                                                                          const std::string& fontName,
                                                                          double fontSize) const {
    // The font lookup sizes a font of no size as a default one; no size means no extent.
    if (!(fontSize > 0)) return {0, 0};
    return calculateSizeOfLabelForText(text, platform::graphics::Font::named(fontName, fontSize));
}

platform::graphics::Size
StyleGeneratorUtils::calculateSizeOfLabelForText(const std::string& text,
                                                 const platform::graphics::Font& font) const {
    return calculateSizeOfLabelForAttributedText(platform::graphics::AttributedString(text), font);
}

platform::graphics::Size
StyleGeneratorUtils::calculateSizeOfLabelForAttributedText(const platform::graphics::AttributedString& text,
                                                           const platform::graphics::Font& font) const {
    const auto bounds = platform::graphics::TextLine(text, font).typographicBounds();
    return {bounds.width, bounds.height()};
}

// Halves the bracket between low and high, relying on the width growing with the size. After 15
// steps the bracket is 1500 / 32768, about 0.05, wide, and low is its fitting end.
float StyleGeneratorUtils::calculateFontSizeForText(const std::string& text, double width,
                                                    const std::string& fontName) const {
    float low = 0, high = 1500;
    for (int i = 0; i < 15; ++i) {
        const float mid = (low + high) / 2;
        if (calculateSizeOfLabelForText(text, fontName, mid).width > width)
            high = mid;
        else
            low = mid;
    }
    return low;
}

// With a = 3 and b = 5 the range is 3, so a draw of 7 gives 3 + 7 mod 3 = 4. Equal bounds still
// use up a draw; reversed bounds do not.
std::int64_t StyleGeneratorUtils::randomIntegerFrom(std::int64_t a, std::int64_t b) const {
    if (b < a) return a;
    const auto range = static_cast<std::uint64_t>(b - a) + 1;
    return a + static_cast<std::int64_t>(m_random->next32() % range);
}

float StyleGeneratorUtils::randomFloatFrom(float a, float b) const {
    // The largest draw gives 1 − 2^-32, which single precision would round to 1, so the arithmetic
    // stays in double until the final cast.
    const double r = static_cast<double>(m_random->next32()) / 4294967296.0;
    const auto v = static_cast<float>(a + (static_cast<double>(b) - a) * r);
    // Rounding to single precision must not reach the open end.
    if (a < b && v >= b) return std::nextafter(b, a);
    return v;
}

} // namespace tintora
