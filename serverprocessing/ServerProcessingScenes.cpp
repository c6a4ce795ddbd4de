#include "serverprocessing/ServerProcessingScenes.h"

#include "serverprocessing/ColorizationVC.h"

namespace tintora {

void ServerProcessingScenes::registerAll() {
    ColorizationVC::registerScene();
}

} // namespace tintora
