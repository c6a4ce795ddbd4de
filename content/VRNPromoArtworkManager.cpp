/*
 * Hands every caller the same holder, built on the first call.
 */
#include "content/VRNPromoArtworkManager.h"

namespace tintora {

VRNPromoArtworkManager& VRNPromoArtworkManager::shareInstance() {
    static VRNPromoArtworkManager instance;
    return instance;
}

} // namespace tintora
