/*
 * Registers both server screens in one call, each through its own registerScene.
 */
#include "serverprocessing/ServerProcessingScenes.h"

#include "serverprocessing/AiArtVC.h"
#include "serverprocessing/ColorizationVC.h"

namespace tintora {

void ServerProcessingScenes::registerAll() {
    ColorizationVC::registerScene();
    AiArtVC::registerScene();
}

} // namespace tintora
