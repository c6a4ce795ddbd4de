/*
 * Writes and reads the archived part of a photo's state. encodeWithCoder and initWithCoder use the
 * same keys and value types, so a new field has to be added to both, and renaming a key cuts off
 * the values already saved under it.
 */
#include "collage/model/COLImageProperty.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace tintora {

// Ties the class to the same name that className() reports, so the two must not drift apart. Call
// it before decoding an archive that holds these objects.
void COLImageProperty::registerForArchiving() {
    platform::foundation::KeyedUnarchiver::registerClass<COLImageProperty>(kClassName);
}

void COLImageProperty::encodeWithCoder(platform::foundation::KeyedArchiver& coder) const {
    // An empty identifier is left out, so the key may be absent when the archive is read.
    if (!url.empty()) coder.encodeString("url", url);
    coder.encodeFloat("flHue", flHue);
    coder.encodeFloat("flSaturation", flSaturation);
    coder.encodeFloat("flBrightness", flBrightness);
    coder.encodeFloat("flContrast", flContrast);
    coder.encodeBool("boolGetBlurImage", boolGetBlurImage);
    coder.encodeBool("boolGetLayoutImgForCell", boolGetLayoutImgForCell);
    coder.encodeBool("boolOrientationModified", boolOrientationModified);
    coder.encodeInt("iViewID", iViewID);
    coder.encodeInt("intFilter", intFilter);
    coder.encodeInt("intCategory", intCategory);
    coder.encodeInt("imageOrientation", imageOrientation);
}

void COLImageProperty::initWithCoder(platform::foundation::KeyedUnarchiver& coder) {
    url = coder.decodeStringForKey("url");
    // Each decoded value replaces the member's initial value, including the 1 that saturation and
    // contrast start with.
    flHue = coder.decodeFloatForKey("flHue");
    flSaturation = coder.decodeFloatForKey("flSaturation");
    flBrightness = coder.decodeFloatForKey("flBrightness");
    flContrast = coder.decodeFloatForKey("flContrast");
    boolGetBlurImage = coder.decodeBoolForKey("boolGetBlurImage");
    boolGetLayoutImgForCell = coder.decodeBoolForKey("boolGetLayoutImgForCell");
    boolOrientationModified = coder.decodeBoolForKey("boolOrientationModified");
    iViewID = coder.decodeIntForKey("iViewID");
    intFilter = coder.decodeIntForKey("intFilter");
    intCategory = coder.decodeIntForKey("intCategory");
    imageOrientation = coder.decodeIntForKey("imageOrientation");
}

} // namespace tintora
