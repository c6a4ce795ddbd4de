#pragma once
// Registers the collage screens with the storyboard registry.

namespace tintora {

class CollageScenes {
public:
    static void registerAll();
};

} // namespace tintora
