#pragma once
// Reads the inspirations from the realtime database node "Inspiration" and follows every
// change of it.

#include "content/InspirationList.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>

namespace tintora {

class InspirationDataManager {
public:
    using Models = InspirationList;
    // (true, models) for each delivered list; (false, nullopt) when the node holds nothing.
    using Completion = std::function<void(bool success, const std::optional<Models>& models)>;

    static InspirationDataManager& sharedInstance();
    static std::string chieldPath() { return "Inspiration"; }

    // Observes the node continuously; the completion runs on every delivery, on the main queue.
    // A delivery's records are walked on a queue of their own; models are made as they are shown.
    void getInspirationData(Completion completion);
    // One model per dictionary record of a list, or of a keyed collection in key order.
    static Models getParsedModel(const platform::foundation::Value& node);

private:
    InspirationDataManager() = default;
};

} // namespace tintora
