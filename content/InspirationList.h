#pragma once
// The inspirations of one delivery of the node "Inspiration": its records that are
// dictionaries (nulls and anything else left out), in the node's order. The records stay in
// the delivered node (read in place when it is the bundled snapshot's); an item's model is
// made from its record when the strip asks for it and kept while it is among the last few
// asked for, so a list of many thousand costs what the strip shows. Copies share the
// records and the models made. Safe to read from any thread.

#include "content/InspirationDataModel.h"
#include "content/NodeRecords.h"

#include "platform/foundation/Value.h"
#include "platform/services/DataSnapshot.h"

#include <cstddef>
#include <memory>

namespace tintora {

class InspirationList {
public:
    // Models kept: a few strips' worth of thumbnails.
    static constexpr std::size_t kKeptModels = 48;

    InspirationList() = default;
    // Walks the node's records once (each is logged at debug level as it is read).
    static InspirationList fromSnapshot(const platform::services::DataSnapshot& node);
    // The same for a node already at hand as a value.
    static InspirationList fromValue(platform::foundation::Value node);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Item `i`'s model (nullptr past the end).
    InspirationDataModelPtr at(std::size_t i) const;
    InspirationDataModelPtr operator[](std::size_t i) const { return at(i); }
    // Models made from records so far by this list and its copies.
    std::size_t modelsMade() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace tintora
