#pragma once
// The panel that owns a before/after canvas.

namespace tintora {

class CanvasViewDelegate {
public:
    virtual ~CanvasViewDelegate() = default;
};

} // namespace tintora
