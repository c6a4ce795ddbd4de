#pragma once
// Reads style definitions from their two sources: the text tool's font list (one style per
// font, laid out by generator 12) and the rich definition file "StyleProperties" (bundle
// property list whose "style-properties" array holds one dictionary per style).
//
// Broken input loses only itself: an entry of the wrong shape (not a dictionary, a font entry
// without a "fontName" text) is skipped with a log line, a key of the wrong type reads as
// absent (or its default) with a log line, and a missing or unreadable file gives no styles.

#include "text/ParseBackgroundImageProperty.h"
#include "text/ParseLabelProperties.h"
#include "text/StyleProperty.h"

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace tintora {

class ParseStyleProperties {
public:
    static constexpr const char* kResourceName = "StyleProperties";
    static constexpr const char* kRootKey = "style-properties";

    // One style per font entry, in order: generator 12 and the entry's "fontName" without
    // its file extension as the only font.
    std::vector<StylePropertyPtr>
    parseAllStylePropertiesFromArray(const platform::foundation::Array& fonts) const;
    // The styles of the bundle's "StyleProperties" file.
    std::vector<StylePropertyPtr> parseAllStyleProperties() const;
    // The styles of a definition file's root dictionary.
    std::vector<StylePropertyPtr>
    parseAllStylePropertiesFromRoot(const platform::foundation::Value& root) const;
    StylePropertyPtr parseStyleProperty(const platform::foundation::Dictionary& definition) const;

    // The diagnostic dump of a style, one line each, as printStyleParsingValues logs it.
    static std::vector<std::string> styleParsingValues(const StyleProperty& style);
    static void printStyleParsingValues(const StyleProperty& style);

private:
    ParseLabelProperties m_labelReader;
    ParseBackgroundImageProperty m_backgroundReader;
};

} // namespace tintora
