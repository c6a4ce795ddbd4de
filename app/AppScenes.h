#pragma once
// Registers the app's storyboards and scenes (screens are built in code) and the routers that
// reopen each kind of saved project in its editor.

namespace tintora {

class AppScenes {
public:
    static constexpr const char* kMainStoryboard = "Main";
    static constexpr const char* kRootNavigationScene = "RootNavigationController";
    // The media picker's pages that a host of the app may show by themselves.
    static constexpr const char* kPickerPagesStoryboard = "PickerPages";

    // Safe to call more than once: a registration replaces the previous one.
    static void registerAll();
};

} // namespace tintora
