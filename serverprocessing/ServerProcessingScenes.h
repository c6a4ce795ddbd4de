#pragma once
// The screens of the server features, by storyboard and scene.

namespace tintora {

class ServerProcessingScenes {
public:
    ServerProcessingScenes() = delete;
    static void registerAll();
};

} // namespace tintora
