#include "content/ArtworkDataController.h"

#include "content/SPShopItem.h"
#include "content/ShopInfoCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

namespace tintora {

namespace fnd = platform::foundation;

ArtworkDataController::ArtworkDataController() {
    artworks.push_back(getLocalArtWorkInfo());
}

ArtworkDataController& ArtworkDataController::sharedInstance() {
    static ArtworkDataController controller;
    return controller;
}

fnd::Value ArtworkDataController::getLocalArtWorkInfo() const {
    return fnd::Dictionary{{"category", kLocalCategory}, {"colorable", false}, {"items", kLocalArtworkCount}};
}

void ArtworkDataController::resetForTesting() {
    artworks.assign(1, getLocalArtWorkInfo());
    artworkDeliveries = 0;
}

void ArtworkDataController::applyNodeValue(const fnd::Value& node) {
    std::vector<fnd::Value> packs{getLocalArtWorkInfo()};
    auto take = [&packs](const fnd::Value& entry) {
        if (!entry.isDictionary()) return;
        const fnd::Value& category = entry["category"];
        if (!category.isString() || category.toString().empty()) return;
        // The count sizes the pack's grid, one cell each: no pack holds more files than an
        // archive may bring, so a larger count is a broken record, left out.
        if (entry["items"].toInt() > SPShopItem::kMaxDetailImages) {
            fnd::log::warning("The artwork pack " + category.toString() + " names " +
                              std::to_string(entry["items"].toInt()) +
                              " pictures, more than a pack can hold (" +
                              std::to_string(SPShopItem::kMaxDetailImages) + "); it is left out");
            return;
        }
        packs.push_back(entry);
    };
    // The delivered node is read in place: a long list is not copied on its way in.
    if (node.isDictionary()) {
        const fnd::Value& items = node["items"];
        if (const auto* list = items.asArray()) {
            packs.reserve(list->size() + 1);
            for (const auto& entry : *list)
                take(entry);
        } else if (const auto* keyed = items.asDictionary()) {
            for (const auto& [key, value] : *keyed)
                take(value);
        }
    }
    artworks = std::move(packs);
    ++artworkDeliveries;
    fnd::NotificationCenter::defaultCenter().post(kArtWorkChangedNotification);
}

std::vector<std::string> ArtworkDataController::getArtWorkPacks() const {
    std::vector<std::string> names;
    for (const auto& pack : artworks)
        names.push_back(pack["category"].toString());
    return names;
}

long ArtworkDataController::numberOfFilesInCategory(std::size_t pack) const {
    if (pack >= artworks.size()) return 0;
    const auto n = artworks[pack]["items"].toInt();
    return n > 0 && n <= SPShopItem::kMaxDetailImages ? long(n) : 0;
}

bool ArtworkDataController::isColorable(std::size_t pack) const {
    return pack < artworks.size() && artworks[pack]["colorable"].toBool();
}

std::string ArtworkDataController::getArtWorkPathForPack(std::size_t pack, long n) const {
    if (pack >= artworks.size() || n < 0) return {};
    if (isPackLocal(pack))
        return fnd::Bundle::main().pathForResource(std::to_string(n), "png", kLocalResourceFolder);
    const std::string base = ShopInfoCenter::shared().baseURLForKey(kBaseURLKey);
    if (base.empty()) return {};
    const std::string name = artworks[pack]["category"].toString();
    return base + fnd::URL::percentEncode(name, fnd::URL::Part::PathSegment) + "/" + std::to_string(n) +
           ".png";
}

std::string ArtworkDataController::getArtWorkPathForCategoryName(const std::string& name, long n) const {
    for (std::size_t i = 0; i < artworks.size(); ++i)
        if (artworks[i]["category"].toString() == name) return getArtWorkPathForPack(i, n);
    return {};
}

} // namespace tintora
