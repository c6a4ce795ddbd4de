#include "content/InspirationList.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace tintora {

using platform::foundation::Value;
using platform::services::DataSnapshot;

namespace {

// Whether a record is a dictionary. A field of an inspiration tells it without building the
// record; only a record with none of them is built to be sure.
bool isDictionary(const DataSnapshot& record) {
    for (const char* field : {"imageUrl", "title", "description"})
        if (record.hasChild(field)) return true;
    return record.value().isDictionary();
}

} // namespace

struct InspirationList::Shared {
    NodeRecords records;
    std::mutex mutex;
    // The models kept, the one asked for last at the back.
    std::vector<std::pair<std::size_t, InspirationDataModelPtr>> kept;
    std::size_t made = 0;
};

InspirationList InspirationList::fromSnapshot(const DataSnapshot& node) {
    InspirationList list;
    list.m_shared = std::make_shared<Shared>();
    list.m_shared->records = NodeRecords(node, [](const DataSnapshot& record, std::size_t index) {
        if (!isDictionary(record)) return false;
        // Written out only when debug lines are kept: a long list is not serialised for nothing.
        namespace log = platform::foundation::log;
        log::debug([&] {
            return log::format("Inspiration %d => ", int(index + 1)) +
                   platform::foundation::Json::serialize(record.value());
        });
        return true;
    });
    return list;
}

InspirationList InspirationList::fromValue(Value node) {
    return fromSnapshot(DataSnapshot(std::string(), std::move(node)));
}

std::size_t InspirationList::size() const {
    return m_shared ? m_shared->records.size() : 0;
}

InspirationDataModelPtr InspirationList::at(std::size_t i) const {
    if (i >= size()) return nullptr;
    auto& shared = *m_shared;
    {
        std::lock_guard lock(shared.mutex);
        auto it = std::find_if(shared.kept.begin(), shared.kept.end(),
                               [i](const auto& entry) { return entry.first == i; });
        if (it != shared.kept.end()) {
            std::rotate(it, it + 1, shared.kept.end());
            return shared.kept.back().second;
        }
    }
    const DataSnapshot record = shared.records.record(i);
    const Value& value = record.value();
    static const platform::foundation::Dictionary kNoFields;
    auto model = InspirationDataModel::fromRecord(value.asDictionary() ? *value.asDictionary() : kNoFields);
    std::lock_guard lock(shared.mutex);
    ++shared.made;
    shared.kept.emplace_back(i, model);
    if (shared.kept.size() > kKeptModels) shared.kept.erase(shared.kept.begin());
    return model;
}

std::size_t InspirationList::modelsMade() const {
    if (!m_shared) return 0;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->made;
}

} // namespace tintora
