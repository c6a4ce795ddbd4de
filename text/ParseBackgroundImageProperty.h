#pragma once
// Reads the background image dictionary of a style definition.

#include "text/BackgroundImageProperty.h"

#include "platform/foundation/Value.h"

namespace tintora {

class ParseBackgroundImageProperty {
public:
    // A new property with the defaults for missing keys (ratio 1, centre 0.5 by 0.5, visible
    // part 1 by 1; numbers read in single precision), or nullptr for an absent value or one
    // that is not a dictionary.
    BackgroundImagePropertyPtr
    parseBackgroundImageProperty(const platform::foundation::Value& dictionary) const;
};

} // namespace tintora
