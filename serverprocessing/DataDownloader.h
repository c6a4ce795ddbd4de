#pragma once
// The text-to-image settings from the realtime database's "AiArt" node: the endpoint, the
// API key, the output sizes and the prompt styles. One continuous observation keeps them
// current; each delivery replaces both lists, refreshes the registered screen and releases
// the one-shot waits (a request waiting for the node goes out once, on the first delivery).

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseReference.h"
#include "serverprocessing/ImageSizeModel.h"
#include "serverprocessing/PromptSyleModel.h"
#include "serverprocessing/UpdateDataProtocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class DataDownloader {
public:
    static constexpr const char* kNode = "AiArt";
    static DataDownloader& shared();

    std::optional<std::string> api;
    std::optional<std::string> baseURL;
    std::weak_ptr<UpdateDataProtocol> updateDataProtocol;
    std::vector<ImageSizeModelPtr> imageSizeModels;
    std::vector<PromptSyleModelPtr> promptSyleModels;
    const std::string refPath = kNode;

    using StylesCompletion = std::function<void(const std::vector<PromptSyleModelPtr>&)>;

    // With styles already delivered, answers at once; otherwise starts the observation and
    // answers once, at the next delivery.
    void fetchModel(StylesCompletion completion);
    // Runs `onDelivery` once, after the next delivery has been read (the observation is
    // started when needed).
    void waitForDelivery(std::function<void()> onDelivery);
    // Reads one snapshot's value (null: no snapshot) into this object and answers with the
    // style list.
    void parse(const platform::foundation::Value* value, const StylesCompletion& completion);

    bool hasDelivery() const { return m_delivered; }
    void reset();

private:
    void observeNode();
    void deliver(const platform::foundation::Value* value);

    platform::services::DatabaseReference m_reference;
    platform::services::DatabaseHandle m_handle = 0;
    bool m_delivered = false;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace tintora
