#include "content/InspirationDataManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/services/Database.h"

namespace tintora {

using platform::foundation::Value;
namespace dispatch = platform::foundation::dispatch;

InspirationDataManager& InspirationDataManager::sharedInstance() {
    static InspirationDataManager instance;
    return instance;
}

InspirationDataManager::Models InspirationDataManager::getParsedModel(const Value& node) {
    return InspirationList::fromValue(node);
}

void InspirationDataManager::getInspirationData(Completion completion) {
    auto ref = platform::services::Database::database()->referenceWithPath(chieldPath());
    // A delivery's records are walked on a serial queue of their own and the list is handed
    // back to the main queue in the order the deliveries came: a long list would otherwise
    // hold up the main thread (the home screen, at launch). The walk builds no record; the
    // strip has the models of the items it shows made.
    // Lives for the whole process: deliveries may still arrive at exit.
    static auto* modelling =
        new std::shared_ptr<dispatch::Queue>(dispatch::makeSerial("inspiration records"));
    ref.observe(platform::services::DataEventType::Value,
                [completion](const platform::services::DataSnapshot& snapshot) {
                    if (!completion) return;
                    (*modelling)->async([completion, snapshot] {
                        std::optional<Models> models;
                        if (snapshot.exists()) models = InspirationList::fromSnapshot(snapshot);
                        dispatch::main().async([completion, models = std::move(models)] {
                            completion(models.has_value(), models);
                        });
                    });
                });
}

} // namespace tintora
