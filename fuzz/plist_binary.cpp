// The binary property-list reader on its own: offsets, reference sizes, object counts and
// cycles all come from the file, and so does how often one object is named (each naming
// builds it again). A document that names nothing twice builds no more values than it has
// bytes, so the target reads with limits of that size: a document that builds more is found
// after a level or two of sharing, and what was built is checked against the limits.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/PropertyList.h"

using platform::foundation::BinaryPropertyListReader;
using platform::foundation::Value;

namespace {

struct Built {
    std::uint64_t values = 0, bytes = 0;
};

void measure(const Value& value, Built& built) {
    ++built.values;
    if (const auto* s = value.asString()) built.bytes += s->size();
    if (const auto* d = value.asData()) built.bytes += d->size();
    if (const auto* array = value.asArray())
        for (const auto& item : *array)
            measure(item, built);
    if (const auto* dict = value.asDictionary())
        for (const auto& [key, item] : *dict) {
            ++built.values; // the key was a string object of the file
            built.bytes += key.size();
            measure(item, built);
        }
}

} // namespace

TINTORA_FUZZ_TARGET(plist_binary) {
    // UTF-16 text counts three bytes a unit, what it may take as UTF-8.
    const BinaryPropertyListReader::Limits limits{platform::foundation::PropertyList::kMaxDepth, 64 + size,
                                                  64 + 2 * size};
    platform::foundation::Data bytes(data, data + size);
    std::string error;
    auto value = BinaryPropertyListReader::read(bytes, limits, &error);
    fuzzing::require(value.has_value() || !error.empty(), "a refused property list gives a reason");
    if (!value) return 0;
    Built built;
    measure(*value, built);
    fuzzing::require(built.values <= limits.maxObjects, "a document builds no more values than allowed");
    fuzzing::require(built.bytes <= limits.maxBytes, "a document builds no more bytes than allowed");
    return 0;
}
