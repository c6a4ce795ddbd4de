#pragma once
// What the crop rectangle tells the view it sits on.

namespace tintora {

class CropView;

class CropViewDelegate {
public:
    virtual ~CropViewDelegate() = default;
    virtual void cropMoved(CropView& cropView) { (void)cropView; }
    virtual void cropChanged(CropView& cropView, bool withTouch) { (void)cropView, (void)withTouch; }
    virtual void cropEnded(CropView& cropView, bool withTouch) { (void)cropView, (void)withTouch; }
};

} // namespace tintora
