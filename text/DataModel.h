#pragma once
// The text tool's style list: one style per entry of the bundled font list
// "default-font-properties" (its "fontNames" entries, each {"fontName", "fontShowName"}).
// A missing or unreadable list gives no styles and a log line.

#include "text/StyleProperty.h"

#include "platform/foundation/Value.h"

#include <vector>

namespace tintora {

class DataModel {
public:
    static constexpr const char* kFontListResource = "default-font-properties";
    static constexpr const char* kFontListKey = "fontNames";

    DataModel() { loadInitialStyleProperties(); }

    std::vector<StylePropertyPtr> arrMuStyleProperties;
    // The font entries the styles were made from, one per style in the same order (what the
    // font strip shows).
    platform::foundation::Array arrFontEntries;

    // Empties the list and reads the bundled font list again.
    void loadInitialStyleProperties();
    // Appends the styles of more font entries (downloaded fonts). A font already in the list
    // is not added again, so offering the same fonts twice keeps every style's index.
    void loadDownloadedFontStyleProperties(const platform::foundation::Array& fonts);
};

} // namespace tintora
