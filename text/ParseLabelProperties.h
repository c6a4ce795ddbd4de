#pragma once
// Reads the per-line rules of a style definition: every key as stored, with no defaults.

#include "text/LabelProperty.h"

#include "platform/foundation/Value.h"

#include <vector>

namespace tintora {

class ParseLabelProperties {
public:
    // The rules in order; an absent value gives an empty list. A rule that is not a
    // dictionary is skipped with a log line; a key of the wrong type reads as absent.
    std::vector<LabelPropertyPtr> parseAllLabelProperties(const platform::foundation::Value& rules) const;
    LabelPropertyPtr parseLabelProperty(const platform::foundation::Dictionary& rule) const;
};

} // namespace tintora
