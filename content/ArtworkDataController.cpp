#include "content/ArtworkDataController.h"

namespace tintora {

ArtworkDataController& ArtworkDataController::sharedInstance() {
    static ArtworkDataController controller;
    return controller;
}

} // namespace tintora
