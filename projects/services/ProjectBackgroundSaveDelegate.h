#pragma once
// The editor on screen writes its current images and state into the active project here
// when the app goes to the background, before the registry saves.

namespace tintora {

class ProjectBackgroundSaveDelegate {
public:
    virtual ~ProjectBackgroundSaveDelegate() = default;
    virtual void beforeBackgroundSave() = 0;
};

} // namespace tintora
