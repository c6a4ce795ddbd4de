#pragma once
// Reads a packaged colour list: a property list whose "ColorProperties" array holds one
// dictionary per swatch, in display order.

#include "platform/foundation/Value.h"
#include "ui/ColorProperty.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class ParseColorProperty {
public:
    // The swatches of `<name>.plist`; empty (with a log line) when the file is missing,
    // unreadable, or has no "ColorProperties" array.
    static std::vector<std::shared_ptr<ColorProperty>>
    parseAllColorPropertiesFromPlist(const std::string& name);
    static std::vector<std::shared_ptr<ColorProperty>> parseRoot(const platform::foundation::Value& root);
    static std::shared_ptr<ColorProperty> parseColorProperty(const platform::foundation::Dictionary& swatch);
};

} // namespace tintora
