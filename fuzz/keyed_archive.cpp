// Keyed archives from the store (archived attributes, user defaults): value trees, and
// objects of the classes on the allow-list only.

#include "fuzz/FuzzTarget.h"

#include "collage/model/COLImageProperty.h"
#include "collage/model/CreativeLayoutInfo.h"
#include "collage/model/LayoutInfo.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

using platform::foundation::KeyedArchiver;
using platform::foundation::KeyedUnarchiver;

// The same bytes are tried as a value tree, a layout, a creative layout and a list of image
// properties, each whether or not the one before was refused. Refusal is a normal outcome; only a
// re-read that fails after a successful read aborts.
TINTORA_FUZZ_TARGET(keyed_archive) {
    // The static initialiser runs on the first input only, so the classes are registered once per
    // process, before the first decode.
    static const bool registered = [] {
        tintora::LayoutInfo::registerForArchiving();
        tintora::CreativeLayoutInfo::registerForArchiving();
        tintora::COLImageProperty::registerForArchiving();
        return true;
    }();
    (void)registered;
    platform::foundation::Data bytes(data, data + size);
    std::string error;
    if (auto value = KeyedUnarchiver::unarchivedValue(bytes, &error)) {
        // Only readability is checked here: the second tree is not compared with the first.
        auto again =
            KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedDataWithRootValue(*value), &error);
        fuzzing::require(again.has_value(), "an archived value tree reads back");
    }
    if (auto layout = KeyedUnarchiver::unarchivedObject<tintora::LayoutInfo>(bytes, &error)) {
        auto again = KeyedUnarchiver::unarchivedObject<tintora::LayoutInfo>(
            KeyedArchiver::archivedDataWithRootObject(*layout), &error);
        fuzzing::require(again != nullptr, "an archived layout reads back");
    }
    // These two results are dropped, so what is exercised is the decoding itself, with no write
    // and re-read.
    KeyedUnarchiver::unarchivedObject<tintora::CreativeLayoutInfo>(bytes, &error);
    KeyedUnarchiver::unarchivedObjects<tintora::COLImageProperty>(bytes, &error);
    return 0;
}
