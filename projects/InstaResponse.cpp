/*
 * Builds a feed page from its three top-level keys, unpacking nested records as it goes, and lets
 * a caller take items off the end.
 */
#include "projects/InstaResponse.h"

namespace tintora {

std::shared_ptr<InstaFeed> InstaResponse::removeLastDataItem() {
    if (data.empty()) return nullptr;
    auto last = data.back();
    data.pop_back();
    return last;
}

void InstaResponse::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key == "pagination") {
        if (const auto* info = value.asDictionary()) {
            pagination = initWithInfo<InstaPagination>(*info);
            // The index is not part of the service's record, so it starts from zero here.
            pagination->next_max_index = 0;
        }
    } else if (key == "meta") {
        if (const auto* info = value.asDictionary()) meta = *info;
    } else if (key == "data") {
        // Cleared before the type check, so a "data" value that is no array leaves the page empty.
        data.clear();
        if (const auto* items = value.asArray())
            for (const auto& item : *items)
                if (const auto* info = item.asDictionary()) data.push_back(initWithInfo<InstaFeed>(*info));
    } else {
        VRObject::updateValue(value, key);
    }
}

} // namespace tintora
