#pragma once
// The maker's app list, opened over a screen: the app-list scene, told it is presented
// modally and whether its presenter hides its navigation bar, loaded with the app's store
// identifier and wrapped in a navigation controller shown full screen.

#include "platform/ui/ViewController.h"

namespace tintora {

class MakerAppList {
public:
    // The list's screen (inside its navigation controller), or nullptr when the scene is
    // not registered.
    static platform::ui::ViewControllerPtr present(platform::ui::ViewController& presenter);
};

} // namespace tintora
