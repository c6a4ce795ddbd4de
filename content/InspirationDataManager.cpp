#include "content/InspirationDataManager.h"

#include "platform/foundation/Json.h"

#include "platform/foundation/Log.h"
#include "platform/services/Database.h"

namespace tintora {

using platform::foundation::Value;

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
        platform::foundation::log::debug(
            platform::foundation::log::format("Inspiration %d => ", int(models.size())) +
            platform::foundation::Json::serialize(record));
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
    ref.observe(platform::services::DataEventType::Value,
                [completion](const platform::services::DataSnapshot& snapshot) {
                    if (!completion) return;
                    if (!snapshot.exists() || snapshot.value().isNull()) {
                        completion(false, std::nullopt);
                        return;
                    }
                    completion(true, getParsedModel(snapshot.value()));
                });
}

} // namespace tintora
