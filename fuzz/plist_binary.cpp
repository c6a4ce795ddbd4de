// The binary property-list reader on its own: offsets, reference sizes, object counts and
// cycles all come from the file.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/PropertyList.h"

using platform::foundation::BinaryPropertyListReader;

TINTORA_FUZZ_TARGET(plist_binary) {
    platform::foundation::Data bytes(data, data + size);
    std::string error;
    auto value = BinaryPropertyListReader::read(bytes, platform::foundation::PropertyList::kMaxDepth, &error);
    fuzzing::require(value.has_value() || !error.empty(), "a refused property list gives a reason");
    return 0;
}
