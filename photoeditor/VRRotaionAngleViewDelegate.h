/*
 * Callbacks for the dial: an absolute angle during changes, then the drag's end.
 */
#pragma once

namespace tintora {

class VRRotaionAngleViewDelegate {
public:
    virtual ~VRRotaionAngleViewDelegate() = default;
    virtual void rotationScaleAngleValue(double radians) = 0;
    virtual void rotationEnded() = 0;
};

} // namespace tintora
