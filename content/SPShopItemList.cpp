#include "content/SPShopItemList.h"

#include "platform/foundation/Log.h"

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
    std::mutex mutex;
    struct Built {
        std::uint32_t position;
        std::uint64_t lastUse;
        vrnkit::VRObjectPtr model;
    };
    std::vector<Built> built; // at most kCachedModels
    std::uint64_t uses = 0;
};

SPShopItemList::SPShopItemList(std::shared_ptr<Source> source, std::vector<std::uint32_t> positions)
    : m_source(std::move(source)), m_positions(std::move(positions)) {}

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
        return std::make_shared<SPShopItemList>(std::move(source), std::vector<std::uint32_t>{});
    }
    std::vector<std::uint32_t> positions;
    std::size_t skipped = 0;
    {
        // The children's snapshots read in place and are dropped here: only positions stay.
        const auto children = items.children();
        positions.reserve(children.size());
        for (const auto& child : children) {
            auto position = shopListPosition(child.key());
            if (!position) return nullptr; // a keyed dictionary, not a list
            // A child with children is a record (or, in a malformed list, a list: see at()).
            if (child.childrenCount() == 0 && !child.value().isDictionary()) {
                ++skipped;
                continue;
            }
            positions.push_back(*position);
        }
    }
    if (skipped)
        platform::foundation::log::debug("Shop: " + std::to_string(skipped) +
                                         " entries of a section are not records; skipped");
    positions.shrink_to_fit();
    return std::make_shared<SPShopItemList>(std::move(source), std::move(positions));
}

DataSnapshot SPShopItemList::recordAt(std::size_t index) const {
    if (index >= m_positions.size()) return {};
    return m_source->items.childSnapshot(std::to_string(m_positions[index]));
}

vrnkit::VRObjectPtr SPShopItemList::at(std::size_t index) const {
    if (index >= m_positions.size()) return nullptr;
    const std::uint32_t position = m_positions[index];
    auto& source = *m_source;
    {
        std::lock_guard lock(source.mutex);
        for (auto& entry : source.built)
            if (entry.position == position) {
                entry.lastUse = ++source.uses;
                return entry.model;
            }
    }
    // Built outside the lock: a model reads the shop's base URLs while it is made.
    const DataSnapshot record = recordAt(index);
    const auto* info = record.value().asDictionary();
    if (!info)
        platform::foundation::log::warning("Shop: entry " + std::to_string(position) +
                                           " of a section is not a record; shown empty");
    auto model = source.make ? source.make(info ? *info : vrnkit::Dictionary{}) : nullptr;
    std::lock_guard lock(source.mutex);
    for (auto& entry : source.built)
        if (entry.position == position) { // another thread built it meanwhile: one model per entry
            entry.lastUse = ++source.uses;
            return entry.model;
        }
    if (source.built.size() >= kCachedModels) {
        auto oldest = source.built.begin();
        for (auto it = source.built.begin(); it != source.built.end(); ++it)
            if (it->lastUse < oldest->lastUse) oldest = it;
        source.built.erase(oldest);
    }
    source.built.push_back({position, ++source.uses, model});
    return model;
}

std::shared_ptr<SPShopItemList>
SPShopItemList::filtered(const std::function<bool(const DataSnapshot& record)>& keep) const {
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        if (keep && keep(recordAt(i))) kept.push_back(m_positions[i]);
    kept.shrink_to_fit();
    return std::make_shared<SPShopItemList>(m_source, std::move(kept));
}

} // namespace tintora
