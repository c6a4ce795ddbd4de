#pragma once
// The text-to-image settings from the realtime database's "AiArt" node, kept current by a
// continuous observation. This form keeps the node's value; the typed settings come with
// the text-to-image feature.

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseReference.h"

#include <functional>
#include <vector>

namespace tintora {

class DataDownloader {
public:
    static constexpr const char* kNode = "AiArt";
    static DataDownloader& shared();

    // Answers at once when the settings are loaded; otherwise observes the node and
    // answers with the first delivery.
    void fetchModel(std::function<void(bool loaded)> completion);
    bool isLoaded() const { return m_loaded; }
    const platform::foundation::Value& model() const { return m_model; }

    void reset();

private:
    platform::services::DatabaseReference m_reference;
    platform::services::DatabaseHandle m_handle = 0;
    bool m_loaded = false;
    platform::foundation::Value m_model;
    std::vector<std::function<void(bool)>> m_waiting;
};

} // namespace tintora
