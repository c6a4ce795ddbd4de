// The sticker-pack node, observed for the life of the process.

#include "content/ArtworkDataController.h"

#include "platform/services/Database.h"

namespace tintora {

void ArtworkDataController::loadDataFromFirebase() {
    auto ref = platform::services::Database::database()->referenceWithPath(kNodePath);
    ref.observe(
        platform::services::DataEventType::Value,
        [this](const platform::services::DataSnapshot& snapshot) { applyNodeValue(snapshot.value()); });
}

} // namespace tintora
