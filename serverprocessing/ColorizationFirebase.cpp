#include "serverprocessing/ColorizationFirebase.h"

#include "platform/foundation/Log.h"
#include "platform/services/Database.h"

namespace tintora {

ColorizationFirebase& ColorizationFirebase::shared() {
    static ColorizationFirebase instance;
    return instance;
}

void ColorizationFirebase::getData() {
    if (downloaded != -1) return;
    downloaded = 0;
    platform::services::Database::database()->reference().child(kNode).getData(
        [this](std::optional<platform::services::ServiceError> error,
               const platform::services::DataSnapshot& snap) {
            if (error || !snap.exists()) {
                platform::foundation::log::info("Colourisation settings not read");
                downloaded = 2;
                return;
            }
            settings = snap.value();
            downloaded = 1;
        });
}

void ColorizationFirebase::reset() {
    downloaded = -1;
    settings = platform::foundation::Value();
}

} // namespace tintora
