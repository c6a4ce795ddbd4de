#pragma once
// Told when a tool item is tapped (optional; the default ignores it).

namespace tintora {

class VRToolItem;

class VRToolItemDelegate {
public:
    virtual ~VRToolItemDelegate() = default;
    virtual void toolItemPressed(VRToolItem& item) { (void)item; }
};

} // namespace tintora
