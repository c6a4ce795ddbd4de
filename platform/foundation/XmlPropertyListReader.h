#pragma once
// A fast reader for the XML property lists the app meets most (layout packs, templates,
// settings): the common form of the format, read straight into Values without building the
// library's tree first. It reads only text it can read exactly as the library does and
// declines (nullopt) everything else, so PropertyList then reads that text with the library:
// every text reads as before, the common ones faster.
//
// The form read: an optional XML declaration and DOCTYPE (no internal subset), then
// <plist ...> holding one value and nothing after </plist>; values are dict (unique,
// non-empty keys), array, string and key text without '&', '\r' or markup, plain decimal
// integer and real, <true/> and <false/>; white space between elements. Comments, CDATA,
// entities, data, date and anything else decline.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>

namespace platform::foundation::XmlPropertyListReader {

std::optional<Value> readCommonForm(const char* text, std::size_t length, int maxDepth);

} // namespace platform::foundation::XmlPropertyListReader
