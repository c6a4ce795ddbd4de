#pragma once
// Registers the selective-colour editor's storyboard and scenes.

namespace tintora {

class SelectiveColorScenes {
public:
    // Safe to call more than once: a registration replaces the previous one.
    static void registerAll();
};

} // namespace tintora
