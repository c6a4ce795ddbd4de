#pragma once
// What a screen hears about a save into the photo library. The manager calls both methods on
// the main thread.

namespace tintora {

class TintoraShareManagerDelegate {
public:
    virtual ~TintoraShareManagerDelegate() = default;
    // active = true: a save has started (success is false); active = false: the save has ended
    // with the given result.
    virtual void activeSavingProgressViews(bool active, bool success) { (void)active, (void)success; }
    // The request has ended, successfully or not. A request refused before it started (no photo
    // access, too little storage) also ends here with false, so no screen keeps a spinner.
    virtual void doPostSavingTasksAsSuccessfull(bool success) { (void)success; }
};

} // namespace tintora
