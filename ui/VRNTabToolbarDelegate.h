#pragma once
// What a tab bar asks and tells its host when a tab is pressed. Both methods are optional:
// the defaults allow every selection and ignore the notification.

namespace tintora {

class VRNTabToolbarDelegate {
public:
    virtual ~VRNTabToolbarDelegate() = default;
    // False keeps the current selection.
    virtual bool shouldSelectTabToolPressed(long index) {
        (void)index;
        return true;
    }
    // After every press, also when the selection was refused.
    virtual void tabToolPressed(long index) { (void)index; }
};

} // namespace tintora
