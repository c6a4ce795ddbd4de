#pragma once
// The shared operations of the style and label generators: splitting text into words and
// lines, measuring a line (through TextLine's typographic bounds: width, and ascent + descent
// + leading as height), fitting a font size to a width, and random draws over an injected
// random source (the system source by default).
//
// Words: the text split at white space (space, tab, line feed, carriage return, vertical tab,
// form feed), empty pieces dropped. Counting and splitting use this one separator set, so a
// text separated by tabs counts exactly the words it splits into.

#include "platform/foundation/RandomSource.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class StyleGeneratorUtils {
public:
    explicit StyleGeneratorUtils(
        platform::foundation::RandomSourcePtr random = platform::foundation::RandomSource::system())
        : m_random(std::move(random)) {}

    const platform::foundation::RandomSourcePtr& randomSource() const { return m_random; }

    std::int64_t numberOfWordsInText(const std::string& text) const;
    std::vector<std::string> splitIntoWords(const std::string& text) const;
    // The text's own lines (split at line feeds), empty ones dropped, not trimmed.
    std::vector<std::string> splitTextIntoLines(const std::string& text) const;
    // The words over a random line count from `minLines` to `maxLines`: base b = words / count
    // (+1 when b² is below the word count); each line but the last takes a random number of
    // words from max(b, 1) to b + 1, the last takes the rest.
    std::vector<std::string> splitTextIntoLines(const std::string& text, std::int64_t minLines,
                                                std::int64_t maxLines) const;
    std::string concatWordsToFormLine(const std::vector<std::string>& words) const;

    // The typographic size of `text` on one line in the named font (a name the fonts cannot
    // resolve measures in the system font and is logged once by the font lookup).
    platform::graphics::Size calculateSizeOfLabelForText(const std::string& text, const std::string& fontName,
                                                         double fontSize) const;
    platform::graphics::Size calculateSizeOfLabelForText(const std::string& text,
                                                         const platform::graphics::Font& font) const;
    platform::graphics::Size
    calculateSizeOfLabelForAttributedText(const platform::graphics::AttributedString& text,
                                          const platform::graphics::Font& font) const;
    // The largest size in [0, 1500] whose width fits `width`: 15 halvings in single precision,
    // the lower end kept (0 when nothing fits, just under 1500 for an empty text).
    float calculateFontSizeForText(const std::string& text, double width, const std::string& fontName) const;

    // a + next32 mod (b - a + 1); a when b < a.
    std::int64_t randomIntegerFrom(std::int64_t a, std::int64_t b) const;
    // a + (b - a) × next32 / 2^32, in [a, b).
    float randomFloatFrom(float a, float b) const;
    template <class T> std::optional<T> getRandomElementFromListOfElements(const std::vector<T>& list) const {
        if (list.empty()) return std::nullopt;
        return list[static_cast<std::size_t>(
            randomIntegerFrom(0, static_cast<std::int64_t>(list.size()) - 1))];
    }

private:
    platform::foundation::RandomSourcePtr m_random;
};

using StyleGeneratorUtilsPtr = std::shared_ptr<StyleGeneratorUtils>;

} // namespace tintora
