#pragma once
// The step the photo editor and the collage editor take on their way back to the menu: the
// "EditorBackToMenu" interstitial where the remote configuration shows full-screen ads
// (placement 0), then the way back. The way back never waits on the ad: it runs exactly once,
// at once when no ad is due, or when the ad's answer comes, shown or not.

#include <functional>

namespace tintora {

class EditorExit {
public:
    EditorExit() = delete;
    static void backToMenu(std::function<void()> leave);
};

} // namespace tintora
