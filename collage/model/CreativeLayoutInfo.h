#pragma once
// The scroll and zoom state of every cell of a shape collage, in cell order, as the
// canvas captured it. Kept in a collage project as a keyed archive; geometry values are
// archived in their text forms ("{w, h}", "{x, y}", "{top, left, bottom, right}",
// "{{x, y}, {w, h}}", "[a, b, c, d, tx, ty]").

#include "platform/foundation/Coding.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace tintora {

class CreativeLayoutInfo : public platform::foundation::Coding {
public:
    static constexpr const char* kClassName = "CreativeLayoutInfo";

    std::vector<platform::graphics::Size> arrContentSize;
    std::vector<platform::graphics::Point> arrContentOffset;
    std::vector<platform::graphics::EdgeInsets> arrContentInset;
    std::vector<platform::graphics::Rect> arrImgViewFrame;
    std::vector<platform::graphics::Rect> arrImgViewBound;
    std::vector<platform::graphics::AffineTransform> arrImgViewTransform;
    bool isCellScrollInfoSaved = false;

    static void registerForArchiving();
    std::shared_ptr<CreativeLayoutInfo> copyWithZone() const {
        return std::make_shared<CreativeLayoutInfo>(*this);
    }

    void addContentSize(platform::graphics::Size s) { arrContentSize.push_back(s); }
    void addContentOffset(platform::graphics::Point p) { arrContentOffset.push_back(p); }
    void addContentInset(platform::graphics::EdgeInsets e) { arrContentInset.push_back(e); }
    void addImageViewFrame(platform::graphics::Rect r) { arrImgViewFrame.push_back(r); }
    void addImageViewBound(platform::graphics::Rect r) { arrImgViewBound.push_back(r); }
    void addImageViewTransform(platform::graphics::AffineTransform t) { arrImgViewTransform.push_back(t); }
    // Outside the lists: the zero value (the identity for transforms).
    platform::graphics::Size getContentSizeInfoAtIndex(int index) const;
    platform::graphics::Point getContentOffsetInfoAtIndex(int index) const;
    platform::graphics::EdgeInsets getContentInsetInfoAtIndex(int index) const;
    platform::graphics::Rect getImageViewFrameInfoAtIndex(int index) const;
    platform::graphics::Rect getImageViewBoundInfoAtIndex(int index) const;
    platform::graphics::AffineTransform getImageViewTransformInfoAtIndex(int index) const;
    void setScrollInfoSaved(bool saved) { isCellScrollInfoSaved = saved; }
    bool getScrollInfoSaved() const { return isCellScrollInfoSaved; }

    std::string className() const override { return kClassName; }
    void encodeWithCoder(platform::foundation::KeyedArchiver& coder) const override;
    void initWithCoder(platform::foundation::KeyedUnarchiver& coder) override;
};

} // namespace tintora
