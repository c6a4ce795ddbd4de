#pragma once
// The one place where screens are made from storyboards and put on the app's root
// navigation stack. Storyboards are cached by name for the life of the process.
//
// `storyboard()` returns the one shared instance after switching it to the named
// storyboard: use the result at once, before another call switches it.

#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class AppStoryboard {
public:
    // nullopt means the default storyboard (the information dictionary's main storyboard).
    static AppStoryboard& storyboard(const std::optional<std::string>& name = std::nullopt);
    static std::shared_ptr<AppStoryboard>
    newStoryboard(const std::optional<std::string>& name = std::nullopt);

    platform::ui::ViewControllerPtr initialViewController() const;
    // nullptr (logged) when the storyboard lacks the scene.
    platform::ui::ViewControllerPtr viewControllerByStoryboardID(const std::string& identifier) const;
    platform::ui::ViewControllerPtr viewControllerByType(const std::string& className) const;

    // The screen on top: the root navigation controller's visible screen, else the root.
    static platform::ui::ViewControllerPtr visibleViewController();
    void showViewController(const platform::ui::ViewControllerPtr& vc, const void* sender = nullptr);
    // Pushes `vc` replacing the top `count` screens; a count of 0 or less, or one reaching
    // the root, replaces none. Nothing happens when the root is not a navigation stack.
    void pushToLast(const platform::ui::ViewControllerPtr& vc, long count, const void* sender = nullptr);
    // Replaces exactly the top screen.
    void pushToLast(const platform::ui::ViewControllerPtr& vc, const void* sender = nullptr);
    void showModalViewController(const platform::ui::ViewControllerPtr& vc,
                                 std::function<void()> completion = {});

    std::shared_ptr<platform::ui::Storyboard> internalStoryboard;
    std::map<std::string, std::shared_ptr<platform::ui::Storyboard>> storyboardContainer;

    // How many storyboards the two caches have loaded in this process.
    static int storyboardLoads();
    // Empties both caches (tests).
    static void resetCaches();

private:
    static std::string resolvedName(const std::optional<std::string>& name);
};

} // namespace tintora
