#pragma once
// Reads the promotion cards from the realtime database node "Promotion/Promotions": a list
// of records, or records keyed by any text (read in the keys' ascending order). Only the
// cards whose show rule holds are handed on; elements that are not records are skipped.

#include "content/Promotion.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::net {
class WebImageManager;
}

namespace tintora {

class PromotionContainer {
public:
    using Promotions = std::vector<PromotionPtr>;
    // nullopt when the node does not exist.
    using Completion = std::function<void(const std::optional<Promotions>& promotions)>;

    static PromotionContainer& shared();
    static std::string chieldPath() { return "Promotion/Promotions"; }
    // Every card picture goes through it.
    platform::net::WebImageManager& imageFetchManager();

    // One read: the shown cards, after the pictures of the first three have loaded (or
    // failed); the pictures of all are then prefetched at low priority.
    void readOnce(Completion completion);
    // Follows the node: the shown cards after every change, without pictures.
    void read(Completion completion);
    void readOnce(Completion first, Completion onChange);

    // The shown cards of a node's value (an empty list for a value that holds no records).
    static Promotions promotionsFrom(const platform::foundation::Value& node);

private:
    PromotionContainer() = default;
};

} // namespace tintora
