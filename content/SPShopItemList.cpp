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
    bool keyed = false; // the walk met a key that names no position
};

SPShopItemList::SPShopItemList(std::shared_ptr<Source> source, std::vector<std::uint32_t> positions)
    : m_source(std::move(source)), m_positions(std::move(positions)) {}

SPShopItemList::SPShopItemList(std::shared_ptr<Source> source) : m_source(std::move(source)), m_walks(true) {}

const std::vector<std::uint32_t>& SPShopItemList::positions() const {
    if (!m_walks) return m_positions;
    std::call_once(m_walked, [this] {
        std::size_t skipped = 0;
        // The children's snapshots read in place and are dropped here: only positions stay.
        const auto children = m_source->items.children();
        m_positions.reserve(children.size());
        for (const auto& child : children) {
            auto position = shopListPosition(child.key());
            if (!position) { // a keyed entry: no list has it
                m_source->keyed = true;
                ++skipped;
                continue;
            }
            // A child with children is a record (or, in a malformed list, a list: see at()).
            if (child.childrenCount() == 0 && !child.value().isDictionary()) {
                ++skipped;
                continue;
            }
            m_positions.push_back(*position);
        }
        m_positions.shrink_to_fit();
        m_ready = true;
        if (skipped)
            platform::foundation::log::debug("Shop: " + std::to_string(skipped) +
                                             " entries of a section are not records; skipped");
    });
    return m_positions;
}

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
    // A list shows itself by an entry at one of its first positions; the rest is walked when
    // first asked. Anything else (a keyed dictionary, a list starting with many nulls) is
    // walked now, where a keyed dictionary is refused.
    for (std::uint32_t i = 0; i < kProbedPositions; ++i) {
        const auto child = items.childSnapshot(std::to_string(i));
        if (child.childrenCount() > 0 || !child.value().isNull())
            return std::make_shared<SPShopItemList>(std::move(source));
    }
    auto list = std::make_shared<SPShopItemList>(std::move(source));
    list->prepare();
    return list->m_source->keyed ? nullptr : list;
}

DataSnapshot SPShopItemList::recordAt(std::size_t index) const {
    const auto& at = positions();
    if (index >= at.size()) return {};
    return m_source->items.childSnapshot(std::to_string(at[index]));
}

vrnkit::VRObjectPtr SPShopItemList::at(std::size_t index) const {
    const auto& all = positions();
    if (index >= all.size()) return nullptr;
    const std::uint32_t position = all[index];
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
    const auto& all = positions();
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (keep && keep(recordAt(i))) kept.push_back(all[i]);
    kept.shrink_to_fit();
    return std::make_shared<SPShopItemList>(m_source, std::move(kept));
}

} // namespace tintora
