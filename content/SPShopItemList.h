#pragma once
// The records of one catalogue section, read where the database keeps them. The list knows
// which entries are records (null entries, and values that are not records, are skipped) and
// builds an entry's model only when it is asked for: a section of a hundred thousand packs
// costs its positions, not a hundred thousand models. Built models are kept for the last
// kCachedModels entries asked, so the cells on screen and a promotion's card see the same
// object while they are shown.
//
// The records are found by walking the node (NodeRecords), once, at the first question about
// them (or at prepare(), which a worker calls so that a screen never walks a large list).
//
// A filtered list shares its source (the records and the built models) and keeps only the
// positions that passed. Lists are safe to read from any thread.

#include "platform/services/DataSnapshot.h"
#include "vrnkit/VRObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tintora {

class SPShopItemList {
public:
    using Factory = std::function<vrnkit::VRObjectPtr(const vrnkit::Dictionary& info)>;
    static constexpr std::size_t kCachedModels = 64;
    // How many leading positions are looked at to tell a list from a keyed node unwalked.
    static constexpr std::uint32_t kProbedPositions = 16;

    // The list of the records of `items`, a list node; nullptr when the node is no list (a
    // keyed dictionary of records, a number, missing). `make` builds one record's model.
    static std::shared_ptr<SPShopItemList> fromSnapshot(const platform::services::DataSnapshot& items,
                                                        Factory make);
    // Whether `node` is a dictionary (a record or a keyed node), read without building it.
    static bool isDictionary(const platform::services::DataSnapshot& node);

    // Walks the node now, if that has not happened yet.
    void prepare() const;
    bool prepared() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The model of the entry at `index`, built at the first ask; nullptr past the end.
    vrnkit::VRObjectPtr at(std::size_t index) const;
    vrnkit::VRObjectPtr operator[](std::size_t index) const { return at(index); }
    // The record at `index` in place (nothing built).
    platform::services::DataSnapshot recordAt(std::size_t index) const;
    // The entries whose record `keep` accepts, in the same order (read in place; no model is
    // built).
    std::shared_ptr<SPShopItemList>
    filtered(const std::function<bool(const platform::services::DataSnapshot& record)>& keep) const;

    struct Source;
    // Every record of the source's node (walked when first asked), or, with `entries`, the
    // records of those indexes among them.
    explicit SPShopItemList(std::shared_ptr<Source> source);
    SPShopItemList(std::shared_ptr<Source> source, std::vector<std::uint32_t> entries);

private:
    // The index among the node's records of entry `index` (< size()).
    std::size_t recordIndex(std::size_t index) const;
    std::shared_ptr<Source> m_source;
    bool m_all = true;
    std::vector<std::uint32_t> m_entries;
};

using SPShopItemListPtr = std::shared_ptr<SPShopItemList>;

} // namespace tintora
