/*
 * Gives indexed access to the saved scroll state of shape cells and converts it to and from a
 * keyed archive. The work is done by static helpers of LayoutInfo: at for bounds-checked reads,
 * texts for writing and decodeList for reading back. One index addresses the same cell in all six
 * lists, so they have to be filled in the same cell order.
 */
#include "collage/model/CreativeLayoutInfo.h"

#include "collage/model/LayoutInfo.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace tintora {

using namespace platform::graphics;

// Needed before decoding, so that the unarchiver can find this class by its archived name.
void CreativeLayoutInfo::registerForArchiving() {
    platform::foundation::KeyedUnarchiver::registerClass<CreativeLayoutInfo>(kClassName);
}

Size CreativeLayoutInfo::getContentSizeInfoAtIndex(int i) const {
    return LayoutInfo::at(arrContentSize, i);
}
Point CreativeLayoutInfo::getContentOffsetInfoAtIndex(int i) const {
    return LayoutInfo::at(arrContentOffset, i);
}
EdgeInsets CreativeLayoutInfo::getContentInsetInfoAtIndex(int i) const {
    return LayoutInfo::at(arrContentInset, i);
}
Rect CreativeLayoutInfo::getImageViewFrameInfoAtIndex(int i) const {
    return LayoutInfo::at(arrImgViewFrame, i);
}
Rect CreativeLayoutInfo::getImageViewBoundInfoAtIndex(int i) const {
    return LayoutInfo::at(arrImgViewBound, i);
}
AffineTransform CreativeLayoutInfo::getImageViewTransformInfoAtIndex(int i) const {
    // The identity is passed explicitly as the fallback, so a missing entry means an unchanged
    // image instead of whatever a default-built transform holds.
    return LayoutInfo::at(arrImgViewTransform, i, AffineTransform::identity());
}

void CreativeLayoutInfo::encodeWithCoder(platform::foundation::KeyedArchiver& coder) const {
    // The keys carry a "Creative" prefix, unlike those of LayoutInfo, so the two archive forms are
    // not interchangeable even though the lists have the same types.
    coder.encodeValue("CreativeArrContentSize", LayoutInfo::texts(arrContentSize));
    coder.encodeValue("CreativeArrContentOffset", LayoutInfo::texts(arrContentOffset));
    coder.encodeValue("CreativeArrContentInset", LayoutInfo::texts(arrContentInset));
    coder.encodeValue("CreativeArrImgViewFrame", LayoutInfo::texts(arrImgViewFrame));
    coder.encodeValue("CreativeArrImgViewBound", LayoutInfo::texts(arrImgViewBound));
    coder.encodeValue("CreativeArrImgViewTransform", LayoutInfo::texts(arrImgViewTransform));
    coder.encodeBool("CreativeIsCellScrollInfoSaved", isCellScrollInfoSaved);
}

// Each list is decoded on its own: a missing or unusable one ends up empty while the others are
// still read, so the lists can differ in length afterwards.
void CreativeLayoutInfo::initWithCoder(platform::foundation::KeyedUnarchiver& coder) {
    LayoutInfo::decodeList(coder, "CreativeArrContentSize", arrContentSize);
    LayoutInfo::decodeList(coder, "CreativeArrContentOffset", arrContentOffset);
    LayoutInfo::decodeList(coder, "CreativeArrContentInset", arrContentInset);
    LayoutInfo::decodeList(coder, "CreativeArrImgViewFrame", arrImgViewFrame);
    LayoutInfo::decodeList(coder, "CreativeArrImgViewBound", arrImgViewBound);
    LayoutInfo::decodeList(coder, "CreativeArrImgViewTransform", arrImgViewTransform);
    isCellScrollInfoSaved = coder.decodeBoolForKey("CreativeIsCellScrollInfoSaved");
}

} // namespace tintora
