#pragma once
// Told by the divider's touch layer where the divider is, so the input side can follow.

namespace tintora {

class GestureViewDelegate {
public:
    virtual ~GestureViewDelegate() = default;
    virtual void updateInputWidth(double dividerX) = 0;
};

} // namespace tintora
