#include "content/InspirationDataManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"

#include "platform/foundation/Log.h"
#include "platform/services/Database.h"

namespace tintora {

using platform::foundation::Value;
namespace dispatch = platform::foundation::dispatch;

InspirationDataManager& InspirationDataManager::sharedInstance() {
    static InspirationDataManager instance;
    return instance;
}

InspirationDataManager::Models InspirationDataManager::getParsedModel(const Value& node) {
    Models models;
    auto take = [&models](const Value& record) {
        const auto* dict = record.asDictionary();
        if (!dict) return; // null or malformed entries are skipped
        models.push_back(InspirationDataModel::fromRecord(*dict));
        // Written out only when debug lines are kept: a long list is not serialised for nothing.
        namespace log = platform::foundation::log;
        log::debug([&] {
            return log::format("Inspiration %d => ", int(models.size())) +
                   platform::foundation::Json::serialize(record);
        });
    };
    if (const auto* list = node.asArray()) {
        for (const auto& record : *list)
            take(record);
    } else if (const auto* keyed = node.asDictionary()) {
        for (const auto& [key, record] : *keyed)
            take(record);
    }
    return models;
}

void InspirationDataManager::getInspirationData(Completion completion) {
    auto ref = platform::services::Database::database()->referenceWithPath(chieldPath());
    // The models are made on a serial queue of their own and handed back to the main queue in
    // the order the deliveries came: a long list would otherwise hold up the main thread (the
    // home screen, at launch).
    // Lives for the whole process: deliveries may still arrive at exit.
    static auto* modelling = new std::shared_ptr<dispatch::Queue>(dispatch::makeSerial("inspiration models"));
    ref.observe(platform::services::DataEventType::Value,
                [completion](const platform::services::DataSnapshot& snapshot) {
                    if (!completion) return;
                    (*modelling)->async([completion, snapshot] {
                        std::optional<Models> models;
                        if (snapshot.exists() && !snapshot.value().isNull())
                            models = getParsedModel(snapshot.value());
                        dispatch::main().async([completion, models = std::move(models)] {
                            completion(models.has_value(), models);
                        });
                    });
                });
}

} // namespace tintora
