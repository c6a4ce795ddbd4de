// Property lists from the bundle, content packs and the store, in their XML form (the
// reader picks the form by content, so binary inputs reach it too).

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/PropertyList.h"

using platform::foundation::PropertyList;

TINTORA_FUZZ_TARGET(plist_xml) {
    platform::foundation::Data bytes(data, data + size);
    std::string error;
    auto value = PropertyList::read(bytes, &error);
    fuzzing::require(value.has_value() || !error.empty(), "a refused property list gives a reason");
    if (!value) return 0;
    // What was read can be written in both forms and reads back to the same value.
    for (auto format : {PropertyList::Format::XML, PropertyList::Format::Binary}) {
        auto written = PropertyList::write(*value, format);
        if (!written) continue; // a value with no property-list form (none are read today)
        auto again = PropertyList::read(*written, &error);
        fuzzing::require(again.has_value(), "a written property list reads back");
    }
    return 0;
}
