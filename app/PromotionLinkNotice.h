#pragma once
// The broadcasts a promotion link sends: the artwork promotion with its category, the
// catalogue promotion with its section, and the selective-colour promotion. Only this
// header spells the names and the payload keys.

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <string>

namespace tintora {

enum class PromotionLinkKind { Artwork, CatalogueSection, Tintora };

struct PromotionLinkNotice {
    static constexpr const char* kArtworkNotification = "kARTWORK_PROMO_CLICKED_NOTIFICATION";
    static constexpr const char* kCatalogueNotification = "kCDSHOP_PROMO_CLICKED_NOTIFICATION";
    static constexpr const char* kTintoraNotification = "OpenPickerForTintora";
    // The query key each kind reads from its link ("" for none).
    static const char* queryKey(PromotionLinkKind kind);

    PromotionLinkKind kind = PromotionLinkKind::Tintora;
    // The category or section; empty for the selective-colour promotion.
    std::string value;

    static void post(const PromotionLinkNotice& notice);
    [[nodiscard]] static platform::foundation::ObserverToken
    observe(PromotionLinkKind kind, std::function<void(const PromotionLinkNotice&)> handler);
};

} // namespace tintora
