#pragma once
// The screens of the maker's app lists, registered under their storyboard scenes.

namespace tintora {

class EngagementScenes {
public:
    EngagementScenes() = delete;
    static void registerAll();
};

} // namespace tintora
