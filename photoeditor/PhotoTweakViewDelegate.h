#pragma once
// What the crop and rotate view tells the image resizer.

namespace tintora {

class PhotoTweakViewDelegate {
public:
    virtual ~PhotoTweakViewDelegate() = default;
    // The crop rectangle settled.
    virtual void resizableImageFrameUpdated() {}
    // A crop edge is being dragged.
    virtual void startImageResizing() {}
    // A touch ended a crop drag.
    virtual void endImageResizing() {}
    // The photo scrolls.
    virtual void imageWillStartMoving() {}
    // A pan or zoom of the photo came to rest.
    virtual void imageDidEndMoving() {}
};

} // namespace tintora
