#include "content/SPShopItemList.h"

#include "content/NodeRecords.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>

namespace tintora {

using platform::services::DataSnapshot;

namespace {

// The position a list's child key names ("0", "17"); nullopt for any other key.
std::optional<std::uint32_t> shopListPosition(const std::string& key) {
    if (key.empty() || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    std::uint32_t v = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return v;
}

} // namespace

struct SPShopItemList::Source {
    DataSnapshot items;
    Factory make;
    // The node's records, walked once.
    std::once_flag walked;
    std::atomic<bool> ready{false};
    NodeRecords records;
    // Built models by record index, the last kCachedModels asked.
    std::mutex mutex;
    struct Built {
        std::size_t record;
        std::uint64_t lastUse;
        vrnkit::VRObjectPtr model;
    };
    std::vector<Built> built;
    std::uint64_t uses = 0;

    const NodeRecords& walk() {
        std::call_once(walked, [this] {
            std::size_t skipped = 0;
            // Only dictionaries are records: a null, a value or a list among them is skipped.
            records = NodeRecords(items, [&skipped](const DataSnapshot& child, std::size_t) {
                if (child.valueType() == platform::foundation::Value::Type::Dictionary) return true;
                ++skipped;
                return false;
            });
            ready = true;
            if (skipped)
                platform::foundation::log::debug("Shop: " + std::to_string(skipped) +
                                                 " entries of a section are not records; skipped");
        });
        return records;
    }
};

SPShopItemList::SPShopItemList(std::shared_ptr<Source> source) : m_source(std::move(source)) {}

SPShopItemList::SPShopItemList(std::shared_ptr<Source> source, std::vector<std::uint32_t> entries)
    : m_source(std::move(source)), m_all(false), m_entries(std::move(entries)) {}

bool SPShopItemList::isDictionary(const DataSnapshot& node) {
    // A node without children is a value or an empty container: building it costs nothing.
    if (node.childrenCount() == 0) return node.value().isDictionary();
    // Keys come in key order, positions first: a node whose last key is no position is keyed.
    auto children = node.children();
    return !children.empty() && !shopListPosition(children.back().key());
}

std::shared_ptr<SPShopItemList> SPShopItemList::fromSnapshot(const DataSnapshot& items, Factory make) {
    auto source = std::make_shared<Source>();
    source->items = items;
    source->make = std::move(make);
    if (items.childrenCount() == 0) {
        if (!items.value().isArray()) return nullptr;
        return std::make_shared<SPShopItemList>(std::move(source));
    }
    // A list shows itself by an entry at one of its first positions, and is walked when first
    // asked; any other node is looked at whole now, and a keyed one refused.
    for (std::uint32_t i = 0; i < kProbedPositions; ++i) {
        const auto child = items.childSnapshot(std::to_string(i));
        if (child.childrenCount() > 0 || !child.value().isNull())
            return std::make_shared<SPShopItemList>(std::move(source));
    }
    if (isDictionary(items)) return nullptr;
    return std::make_shared<SPShopItemList>(std::move(source));
}

void SPShopItemList::prepare() const {
    m_source->walk();
}

bool SPShopItemList::prepared() const {
    return !m_all || m_source->ready.load();
}

std::size_t SPShopItemList::size() const {
    return m_all ? m_source->walk().size() : m_entries.size();
}

std::size_t SPShopItemList::recordIndex(std::size_t index) const {
    return m_all ? index : m_entries[index];
}

DataSnapshot SPShopItemList::recordAt(std::size_t index) const {
    if (index >= size()) return {};
    return m_source->walk().record(recordIndex(index));
}

vrnkit::VRObjectPtr SPShopItemList::at(std::size_t index) const {
    if (index >= size()) return nullptr;
    const std::size_t record = recordIndex(index);
    auto& source = *m_source;
    {
        std::lock_guard lock(source.mutex);
        for (auto& entry : source.built)
            if (entry.record == record) {
                entry.lastUse = ++source.uses;
                return entry.model;
            }
    }
    // Built outside the lock: a model reads the shop's base URLs while it is made.
    const DataSnapshot node = source.walk().record(record);
    const auto* info = node.value().asDictionary();
    if (!info)
        platform::foundation::log::warning("Shop: entry " + platform::foundation::log::quoted(node.key()) +
                                           " of a section is not a record; shown empty");
    auto model = source.make ? source.make(info ? *info : vrnkit::Dictionary{}) : nullptr;
    std::lock_guard lock(source.mutex);
    for (auto& entry : source.built)
        if (entry.record == record) { // another thread built it meanwhile: one model per entry
            entry.lastUse = ++source.uses;
            return entry.model;
        }
    if (source.built.size() >= kCachedModels) {
        auto oldest = source.built.begin();
        for (auto it = source.built.begin(); it != source.built.end(); ++it)
            if (it->lastUse < oldest->lastUse) oldest = it;
        source.built.erase(oldest);
    }
    source.built.push_back({record, ++source.uses, model});
    return model;
}

std::shared_ptr<SPShopItemList>
SPShopItemList::filtered(const std::function<bool(const DataSnapshot& record)>& keep) const {
    std::vector<std::uint32_t> kept;
    const std::size_t count = size();
    for (std::size_t i = 0; i < count; ++i)
        if (keep && keep(recordAt(i))) kept.push_back(std::uint32_t(recordIndex(i)));
    kept.shrink_to_fit();
    return std::make_shared<SPShopItemList>(m_source, std::move(kept));
}

} // namespace tintora
