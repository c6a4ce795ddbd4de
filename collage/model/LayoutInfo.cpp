/*
 * Scales percent rectangles to canvas units and moves a grid layout in and out of a keyed archive.
 * Writing goes through the texts overloads, which share textList and differ in the formatter they
 * hand it; reading goes through decodeList in the header, which parses the same text forms. Encode
 * and decode must keep the same keys.
 */
#include "collage/model/LayoutInfo.h"

#include "platform/foundation/KeyedArchiver.h"

namespace tintora {

using namespace platform::graphics;
using platform::foundation::Array;
using platform::foundation::Value;

void LayoutInfo::registerForArchiving() {
    platform::foundation::KeyedUnarchiver::registerClass<LayoutInfo>(kClassName);
}

Rect LayoutInfo::getFrameRectInfoAtIndex(int index) const {
    // The sign is tested before the cast, because a negative int would turn into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= arrFrameInfo.size()) return Rect::zero();
    return arrFrameInfo[static_cast<std::size_t>(index)];
}

// Turns percent into canvas units. A cell of x 50, y 0, width 50, height 100 on a 300 by 400
// canvas becomes x 150, y 0, width 150, height 400. An index outside the list stays a zero
// rectangle.
Rect LayoutInfo::getFrameRectInfoAtIndex(int index, int width, int height) const {
    Rect r = getFrameRectInfoAtIndex(index);
    return Rect(r.x() / 100 * width, r.y() / 100 * height, r.width() / 100 * width,
                r.height() / 100 * height);
}

// Formats the elements in list order, which keeps the cell index intact across a save. An empty
// list gives an empty array, which decodeList reads back as an empty list.
template <class T, class F> static Value textList(const std::vector<T>& list, F f) {
    Array out;
    out.reserve(list.size());
    for (auto& e : list)
        out.emplace_back(f(e));
    return out;
}
Value LayoutInfo::texts(const std::vector<Rect>& l) {
    return textList(l, GeometryStrings::fromRect);
}
Value LayoutInfo::texts(const std::vector<Size>& l) {
    return textList(l, GeometryStrings::fromSize);
}
Value LayoutInfo::texts(const std::vector<Point>& l) {
    return textList(l, GeometryStrings::fromPoint);
}
Value LayoutInfo::texts(const std::vector<EdgeInsets>& l) {
    return textList(l, GeometryStrings::fromEdgeInsets);
}
Value LayoutInfo::texts(const std::vector<AffineTransform>& l) {
    return textList(l, GeometryStrings::fromTransform);
}

void LayoutInfo::encodeWithCoder(platform::foundation::KeyedArchiver& coder) const {
    // An empty name is not written, so its key can be missing from an archive.
    if (!strTempName.empty()) coder.encodeString("strTempName", strTempName);
    coder.encodeValue("arrFrameInfo", texts(arrFrameInfo));
    coder.encodeValue("arrContentSize", texts(arrContentSize));
    coder.encodeValue("arrContentOffset", texts(arrContentOffset));
    coder.encodeValue("arrContentInset", texts(arrContentInset));
    coder.encodeValue("arrImgViewFrame", texts(arrImgViewFrame));
    coder.encodeValue("arrImgViewBound", texts(arrImgViewBound));
    coder.encodeValue("arrImgViewTransform", texts(arrImgViewTransform));
    coder.encodeBool("isCellScrollInfoSaved", isCellScrollInfoSaved);
}

void LayoutInfo::initWithCoder(platform::foundation::KeyedUnarchiver& coder) {
    strTempName = coder.decodeStringForKey("strTempName");
    // decodeList clears its target first, so decoding into an object already in use does not
    // append to old cells.
    decodeList(coder, "arrFrameInfo", arrFrameInfo);
    decodeList(coder, "arrContentSize", arrContentSize);
    decodeList(coder, "arrContentOffset", arrContentOffset);
    decodeList(coder, "arrContentInset", arrContentInset);
    decodeList(coder, "arrImgViewFrame", arrImgViewFrame);
    decodeList(coder, "arrImgViewBound", arrImgViewBound);
    decodeList(coder, "arrImgViewTransform", arrImgViewTransform);
    isCellScrollInfoSaved = coder.decodeBoolForKey("isCellScrollInfoSaved");
}

} // namespace tintora
