/*
 * Fills a model by looking up three keys in a record; a value that is not text goes through
 * toString(), and an absent key is no error.
 */
#include "content/InspirationDataModel.h"

namespace tintora {

std::shared_ptr<InspirationDataModel>
InspirationDataModel::fromRecord(const platform::foundation::Dictionary& record) {
    auto model = std::make_shared<InspirationDataModel>();
    auto text = [&record](const char* key) {
        auto it = record.find(key);
        return it == record.end() ? std::string() : it->second.toString();
    };
    model->strImageUrl = text("imageUrl");
    model->strTitle = text("title");
    model->strDescription = text("description");
    return model;
}

} // namespace tintora
