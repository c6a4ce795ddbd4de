#pragma once
// Reads the inspirations from the realtime database node "Inspiration" and follows every
// change of it.

#include "content/InspirationDataModel.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <vector>

namespace tintora {

class InspirationDataManager {
public:
    using Models = std::vector<InspirationDataModelPtr>;
    // (true, models) for each delivered list; (false, nullopt) when the node holds nothing.
    using Completion = std::function<void(bool success, const std::optional<Models>& models)>;

    static InspirationDataManager& sharedInstance();
    static std::string chieldPath() { return "Inspiration"; }

    // Observes the node continuously; the completion runs on every delivery, on the main queue.
    void getInspirationData(Completion completion);
    // One model per non-null record of a list, or of a keyed collection's values in order.
    static Models getParsedModel(const platform::foundation::Value& node);

private:
    InspirationDataManager() = default;
};

} // namespace tintora
