#pragma once
// Turns a realtime-database snapshot into its list of child records: the values of a keyed
// node (in no particular order) or the entries of a list node. A node that is neither
// gives no records. Null entries are recognised by isModelValid.

#include "platform/foundation/Value.h"
#include "platform/services/DataSnapshot.h"

#include <string>

namespace tintora {

class VRNFIRDataFetcher {
public:
    VRNFIRDataFetcher() = delete;

    static platform::foundation::Array getModelsFrom(const platform::services::DataSnapshot& snapshot,
                                                     const std::string& root);
    static bool isModelValid(const platform::foundation::Value& model, const std::string& root);
};

} // namespace tintora
