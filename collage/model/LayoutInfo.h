/*
 * Holds a grid layout as parallel lists in which one index stands for one cell. The canvas side
 * appends to the lists through the add methods and reads them back through getters that tolerate a
 * bad index. The static helpers at, texts and decodeList also serve CreativeLayoutInfo, so a
 * change to them affects both archive forms.
 */
#pragma once
// One grid collage layout: the cell rectangles in percent of the canvas, and once the
// canvas captured it, the scroll and zoom state of every cell. Kept in a collage project
// as a keyed archive with geometry values in their text forms.

#include "platform/foundation/Coding.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/GeometryStrings.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class LayoutInfo : public platform::foundation::Coding {
public:
    // Used both for registration and by className(), so archives depend on this text staying the
    // same.
    static constexpr const char* kClassName = "LayoutInfo";

    // Percent values: the overload of getFrameRectInfoAtIndex without a size returns them
    // unscaled, and the one with width and height converts them.
    std::vector<platform::graphics::Rect> arrFrameInfo;
    // This list and the five below it up to the transforms are filled separately, and nothing here
    // checks that their lengths agree. Add one entry to each per cell, in the same order.
    std::vector<platform::graphics::Size> arrContentSize;
    std::vector<platform::graphics::Point> arrContentOffset;
    std::vector<platform::graphics::EdgeInsets> arrContentInset;
    std::vector<platform::graphics::Rect> arrImgViewFrame;
    std::vector<platform::graphics::Rect> arrImgViewBound;
    std::vector<platform::graphics::AffineTransform> arrImgViewTransform;
    // Set by the caller through setScrollInfoSaved. The add methods do not raise it and the
    // getters do not test it, so check it before relying on the scroll lists.
    bool isCellScrollInfoSaved = false;
    std::string strTempName;

    static void registerForArchiving();
    // Copies the lists themselves, so adding cells to the copy leaves this object unchanged.
    std::shared_ptr<LayoutInfo> copyWithZone() const { return std::make_shared<LayoutInfo>(*this); }

    void addFrameInfo(platform::graphics::Rect r) { arrFrameInfo.push_back(r); }
    platform::graphics::Rect getFrameRectInfoAtIndex(int index) const;
    platform::graphics::Rect getFrameRectInfoAtIndex(int index, int width, int height) const;
    // Appends without looking for an earlier entry, so capturing the same layout twice leaves the
    // old entries in front, where the getters find them first.
    void addContentSize(platform::graphics::Size s) { arrContentSize.push_back(s); }
    void addContentOffset(platform::graphics::Point p) { arrContentOffset.push_back(p); }
    void addContentInset(platform::graphics::EdgeInsets e) { arrContentInset.push_back(e); }
    void addImageViewFrame(platform::graphics::Rect r) { arrImgViewFrame.push_back(r); }
    void addImageViewBound(platform::graphics::Rect r) { arrImgViewBound.push_back(r); }
    void addImageViewTransform(platform::graphics::AffineTransform t) { arrImgViewTransform.push_back(t); }
    void setScrollInfoSaved(bool saved) { isCellScrollInfoSaved = saved; }
    bool getScrollInfoSaved() const { return isCellScrollInfoSaved; }
    // Outside the lists: the zero value (the identity for transforms).
    platform::graphics::Size getContentSizeInfoAtIndex(int index) const { return at(arrContentSize, index); }
    platform::graphics::Point getContentOffsetInfoAtIndex(int index) const {
        return at(arrContentOffset, index);
    }
    platform::graphics::EdgeInsets getContentInsetInfoAtIndex(int index) const {
        return at(arrContentInset, index);
    }
    platform::graphics::Rect getImageViewFrameInfoAtIndex(int index) const {
        return at(arrImgViewFrame, index);
    }
    platform::graphics::Rect getImageViewBoundInfoAtIndex(int index) const {
        return at(arrImgViewBound, index);
    }
    platform::graphics::AffineTransform getImageViewTransformInfoAtIndex(int index) const {
        // Names the identity as the fallback, since at would otherwise return a default-built
        // transform.
        return at(arrImgViewTransform, index, platform::graphics::AffineTransform::identity());
    }

    std::string className() const override { return kClassName; }
    void encodeWithCoder(platform::foundation::KeyedArchiver& coder) const override;
    void initWithCoder(platform::foundation::KeyedUnarchiver& coder) override;

    // Returns a copy, so the result stays valid when the list changes later. With three entries,
    // index 2 gives the last one, while 3 and -1 give the fallback.
    template <class T> static T at(const std::vector<T>& list, int index, T zero = T{}) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size()
                   ? list[static_cast<std::size_t>(index)]
                   : zero;
    }

    // Geometry lists to and from their archived text forms.
    static platform::foundation::Value texts(const std::vector<platform::graphics::Rect>& list);
    // The element type selects the overload, so a new geometry type needs a texts overload here
    // and a matching parse below.
    static platform::foundation::Value texts(const std::vector<platform::graphics::Size>& list);
    static platform::foundation::Value texts(const std::vector<platform::graphics::Point>& list);
    static platform::foundation::Value texts(const std::vector<platform::graphics::EdgeInsets>& list);
    static platform::foundation::Value texts(const std::vector<platform::graphics::AffineTransform>& list);
    // Reads one list by key. A missing key or a null value leaves the list empty without an error,
    // while a value of another kind is reported through coder.fail.
    template <class T>
    static void decodeList(platform::foundation::KeyedUnarchiver& coder, const std::string& key,
                           std::vector<T>& out) {
        // Done before the early returns, so that old entries do not survive when the key is
        // absent.
        out.clear();
        if (!coder.containsValueForKey(key)) return;
        auto value = coder.decodeValueForKey(key);
        auto array = value.asArray();
        if (!array) {
            // The null test keeps an explicitly empty entry from counting as a damaged archive.
            if (!value.isNull()) coder.fail("\"" + key + "\" is not a list");
            return;
        }
        for (auto& e : *array) {
            if (!e.isString()) {
                coder.fail("\"" + key + "\" holds a value that is not geometry text");
                // Drops the entries parsed so far. Keeping a partial list, or skipping the bad
                // element, would shift later cells to the wrong index.
                out.clear();
                return;
            }
            // The null pointer is a tag whose type picks the parse overload for T. Overloads
            // cannot differ in return type alone, hence the extra parameter.
            out.push_back(parse(*e.asString(), static_cast<T*>(nullptr)));
        }
    }

private:
    // The unnamed pointer is not read in any of these overloads, so passing null is fine.
    static platform::graphics::Rect parse(const std::string& s, platform::graphics::Rect*) {
        return platform::graphics::GeometryStrings::rectFrom(s);
    }
    static platform::graphics::Size parse(const std::string& s, platform::graphics::Size*) {
        return platform::graphics::GeometryStrings::sizeFrom(s);
    }
    static platform::graphics::Point parse(const std::string& s, platform::graphics::Point*) {
        return platform::graphics::GeometryStrings::pointFrom(s);
    }
    static platform::graphics::EdgeInsets parse(const std::string& s, platform::graphics::EdgeInsets*) {
        return platform::graphics::GeometryStrings::edgeInsetsFrom(s);
    }
    static platform::graphics::AffineTransform parse(const std::string& s,
                                                     platform::graphics::AffineTransform*) {
        return platform::graphics::GeometryStrings::transformFrom(s);
    }
};

} // namespace tintora
