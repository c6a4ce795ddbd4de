#pragma once
// Told when the user taps a tool of a tool bar (optional; the default ignores it).

namespace tintora {

class VRToolItem;

class VRToolBarDelegate {
public:
    virtual ~VRToolBarDelegate() = default;
    virtual void toolPressed(VRToolItem& item) { (void)item; }
};

} // namespace tintora
