// The sticker-pack node, observed for the life of the process.

#include "content/ArtworkDataController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/services/Database.h"

namespace tintora {

namespace dispatch = platform::foundation::dispatch;

void ArtworkDataController::loadDataFromFirebase() {
    auto ref = platform::services::Database::database()->referenceWithPath(kNodePath);
    // Lives for the whole process: deliveries may still arrive at exit.
    static auto* walking = new std::shared_ptr<dispatch::Queue>(dispatch::makeSerial("artwork packs"));
    ref.observe(platform::services::DataEventType::Value,
                [this](const platform::services::DataSnapshot& node) {
                    const std::uint64_t generation = ++m_generation;
                    (*walking)->async([this, generation, node] {
                        auto packs = Packs::read(node.childSnapshot("items"));
                        dispatch::main().async([this, generation, packs = std::move(packs)]() mutable {
                            if (generation == m_generation) install(std::move(packs));
                        });
                    });
                });
}

} // namespace tintora
