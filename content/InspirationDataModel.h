#pragma once
// One inspiration: an example image with its title and description.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace tintora {

class InspirationDataModel {
public:
    std::string strImageUrl;
    std::string strTitle;
    std::string strDescription;

    // From a record with "imageUrl", "title" and "description" (a missing key gives "").
    static std::shared_ptr<InspirationDataModel> fromRecord(const platform::foundation::Dictionary& record);
};

using InspirationDataModelPtr = std::shared_ptr<InspirationDataModel>;

} // namespace tintora
