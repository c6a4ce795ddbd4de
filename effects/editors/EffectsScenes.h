#pragma once
// Registers the effect editors' scenes with the storyboard registry.

namespace tintora {

class EffectsScenes {
public:
    static void registerAll();
};

} // namespace tintora
