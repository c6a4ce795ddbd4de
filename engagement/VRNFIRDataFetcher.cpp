/*
 * Reduces a database snapshot to a plain array of its children and tells null children from the
 * rest. The two calls are independent: getModelsFrom does not filter, so a caller applies
 * isModelValid to each entry. The root name serves only to label log lines.
 */
#include "engagement/VRNFIRDataFetcher.h"

#include "platform/foundation/Log.h"

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Array;
using platform::foundation::Value;

Array VRNFIRDataFetcher::getModelsFrom(const platform::services::DataSnapshot& snapshot,
                                       const std::string& root) {
    const Value& value = snapshot.value();
    if (const auto* keyed = value.asDictionary()) {
        log::debug("VRNFIRDataFetcher Dictonary Models " + std::to_string(keyed->size()) + " => (" + root +
                   ")");
        Array models;
        models.reserve(keyed->size());
        // The keys are dropped here, so a record's key can't be recovered from the result.
        for (const auto& [key, model] : *keyed)
            models.push_back(model);
        return models;
    }
    if (const auto* list = value.asArray()) {
        log::debug("VRNFIRDataFetcher Arrary Models " + std::to_string(list->size()) + " => (" + root + ")");
        // Copied as it stands, with order and null entries kept.
        return *list;
    }
    // A single text or number is no list of records.
    log::info("VRNFIRDataFetcher: " + root + " holds no records");
    return {};
}

// Tests for null alone; a text or number passes, so the caller still has to check the entry's
// type.
bool VRNFIRDataFetcher::isModelValid(const Value& model, const std::string& root) {
    const bool valid = !model.isNull();
    log::debug(
        std::string(valid ? "VRNFIRDataFetcher Model Valid => (" : "VRNFIRDataFetcher Model NULL => (") +
        root + ")");
    return valid;
}

} // namespace tintora
