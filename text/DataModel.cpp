#include "text/DataModel.h"

#include "text/ParseStyleProperties.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace tintora {

void DataModel::loadInitialStyleProperties() {
    arrMuStyleProperties.clear();
    const std::string path = platform::foundation::Bundle::main().pathForResource(kFontListResource, "plist");
    std::string error;
    auto root = path.empty() ? std::nullopt : platform::foundation::PropertyList::readFile(path, &error);
    const platform::foundation::Array* fonts =
        root && root->asDictionary() ? (*root)[kFontListKey].asArray() : nullptr;
    if (!fonts) {
        platform::foundation::log::warning(std::string("The font list \"") + kFontListResource +
                                           "\" cannot be read; the text tool has no styles");
        return;
    }
    arrMuStyleProperties = ParseStyleProperties().parseAllStylePropertiesFromArray(*fonts);
}

void DataModel::loadDownloadedFontStyleProperties(const platform::foundation::Array& fonts) {
    for (auto& style : ParseStyleProperties().parseAllStylePropertiesFromArray(fonts))
        arrMuStyleProperties.push_back(std::move(style));
}

} // namespace tintora
