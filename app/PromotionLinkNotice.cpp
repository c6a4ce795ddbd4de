/*
 * Carries a promotion link's kind and value through the default notification center and rebuilds
 * them as a PromotionLinkNotice for whoever observes that kind. The kind picks both the
 * notification name and the payload key. Sending and observing look these up through the same two
 * helpers, so the two sides can't drift apart.
 */
#include "app/PromotionLinkNotice.h"

namespace tintora {

namespace fnd = platform::foundation;

namespace {
const char* nameOf(PromotionLinkKind kind) {
    switch (kind) {
    case PromotionLinkKind::Artwork:
        return PromotionLinkNotice::kArtworkNotification;
    case PromotionLinkKind::CatalogueSection:
        return PromotionLinkNotice::kCatalogueNotification;
    case PromotionLinkKind::Tintora:
        break;
    }
    return PromotionLinkNotice::kTintoraNotification;
}
} // namespace

const char* PromotionLinkNotice::queryKey(PromotionLinkKind kind) {
    switch (kind) {
    case PromotionLinkKind::Artwork:
        return "category";
    case PromotionLinkKind::CatalogueSection:
        return "section";
    case PromotionLinkKind::Tintora:
        break;
    }
    return "";
}

void PromotionLinkNotice::post(const PromotionLinkNotice& notice) {
    fnd::Dictionary info;
    // The selective-colour kind has no key, so its payload stays empty and a value set on the
    // notice is not sent.
    if (notice.kind != PromotionLinkKind::Tintora) info[queryKey(notice.kind)] = fnd::Value(notice.value);
    fnd::NotificationCenter::defaultCenter().post(nameOf(notice.kind), nullptr, std::move(info));
}

fnd::ObserverToken PromotionLinkNotice::observe(PromotionLinkKind kind,
                                                std::function<void(const PromotionLinkNotice&)> handler) {
    return fnd::NotificationCenter::defaultCenter().addObserver(
        nameOf(kind), nullptr, [kind, handler = std::move(handler)](const fnd::Notification& n) {
            PromotionLinkNotice notice;
            notice.kind = kind;
            // A payload without the key leaves the value empty, and the handler still runs.
            if (kind != PromotionLinkKind::Tintora)
                if (auto it = n.userInfo.find(queryKey(kind)); it != n.userInfo.end())
                    notice.value = it->second.toString();
            handler(notice);
        });
}

} // namespace tintora
