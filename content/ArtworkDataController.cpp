/*
 * Turns the "items" of the database node into a compact, read-only pack list and answers queries
 * about it by pack index. Packs::read walks the records into flat arrays, and install swaps the
 * finished list in and announces it. Index 0 is the packaged pack, so queries handle it apart and
 * subtract one before they touch the arrays. Lists given directly raise m_generation first, which
 * makes a background walk begun earlier drop its result.
 */
#include "content/ArtworkDataController.h"

#include "content/SPShopItem.h"
#include "content/ShopInfoCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

namespace tintora {

namespace fnd = platform::foundation;
using platform::services::DataSnapshot;

ArtworkDataController::ArtworkDataController() = default;

ArtworkDataController& ArtworkDataController::sharedInstance() {
    static ArtworkDataController controller;
    return controller;
}

fnd::Value ArtworkDataController::getLocalArtWorkInfo() const {
    return fnd::Dictionary{{"category", kLocalCategory}, {"colorable", false}, {"items", kLocalArtworkCount}};
}

void ArtworkDataController::resetForTesting() {
    // A walk still under way carries the older number, so it cannot install its packs after the
    // reset. No notification is posted here.
    ++m_generation;
    m_packs = std::make_shared<const Packs>();
    artworkDeliveries = 0;
}

std::shared_ptr<const ArtworkDataController::Packs>
ArtworkDataController::Packs::read(const DataSnapshot& items) {
    auto packs = std::make_shared<Packs>();
    Packs& p = *packs;
    // The callback returns true to keep an entry. A rejected entry returns before any array is
    // touched, which keeps names, nameEnds and counts parallel to the records.
    packs->records = NodeRecords(items, [&p](const DataSnapshot& entry, std::size_t index) {
        // The record is built once here, to be read, and dropped: one build costs less than
        // reading its fields one by one.
        const fnd::Value& record = entry.value();
        const std::string* name = record["category"].asString();
        // A category that is missing, not text or empty leaves the pack out; duplicate names are
        // kept.
        if (!name || name->empty()) return false;
        // The count sizes the pack's grid, one cell each: no pack holds more files than an
        // archive may bring, so a larger count is a broken record, left out.
        const auto count = record["items"].toInt();
        if (count > SPShopItem::kMaxDetailImages) {
            fnd::log::warning("The artwork pack " + fnd::log::quoted(*name) + " names " +
                              std::to_string(count) + " pictures, more than a pack can hold (" +
                              std::to_string(SPShopItem::kMaxDetailImages) + "); it is left out");
            return false;
        }
        // A walk that starts over tells an index again: what was noted from it on goes.
        p.nameEnds.resize(index);
        p.counts.resize(index);
        // nameEnds has to be cut first, as its last entry then gives the length of text to keep.
        // With "AB" and "CDE" noted, nameEnds is {2, 5}; when index 1 is told again it becomes {2}
        // and names shrinks back to "AB".
        p.names.resize(index ? p.nameEnds.back() : 0);
        p.names += *name;
        p.nameEnds.push_back(std::uint32_t(p.names.size()));
        // A zero or negative count is stored as 0: the pack keeps its place and name but offers no
        // pictures.
        p.counts.push_back(count > 0 ? std::uint32_t(count) : 0);
        return true;
    });
    packs->names.shrink_to_fit();
    packs->nameEnds.shrink_to_fit();
    packs->counts.shrink_to_fit();
    return packs;
}

void ArtworkDataController::install(std::shared_ptr<const Packs> packs) {
    // The list is replaced before the notification goes out, so an observer that queries the
    // controller in response finds the new packs.
    m_packs = std::move(packs);
    ++artworkDeliveries;
    fnd::NotificationCenter::defaultCenter().post(kArtWorkChangedNotification);
}

void ArtworkDataController::applyNodeValue(fnd::Value node) {
    ++m_generation;
    // Only the list is kept, taken out of the node rather than copied.
    fnd::Value items;
    // A node that is no dictionary, or has no "items", leaves the value as constructed, and the
    // list is still rebuilt and announced.
    if (auto* fields = node.asDictionary())
        if (auto it = fields->find("items"); it != fields->end()) items = std::move(it->second);
    install(Packs::read(DataSnapshot(std::string(kNodePath) + "/items", std::move(items))));
}

void ArtworkDataController::applyNode(const DataSnapshot& node) {
    ++m_generation;
    install(Packs::read(node.childSnapshot("items")));
}

std::string ArtworkDataController::packName(std::size_t pack) const {
    if (pack == 0) return kLocalCategory;
    const std::size_t i = pack - 1;
    if (i >= m_packs->nameEnds.size()) return {};
    // A name starts where the one before it ends. With names "CatsDogs" and nameEnds {4, 8}, pack
    // 2 gives i = 1, begin 4 and length 4, which is "Dogs".
    const std::size_t begin = i ? m_packs->nameEnds[i - 1] : 0;
    return m_packs->names.substr(begin, m_packs->nameEnds[i] - begin);
}

std::vector<std::string> ArtworkDataController::getArtWorkPacks() const {
    std::vector<std::string> names;
    names.reserve(getArkworkPackCount());
    for (std::size_t pack = 0; pack < getArkworkPackCount(); ++pack)
        names.push_back(packName(pack));
    return names;
}

long ArtworkDataController::numberOfFilesInCategory(std::size_t pack) const {
    if (pack >= getArkworkPackCount()) return 0;
    const long long n = pack == 0 ? kLocalArtworkCount : m_packs->counts[pack - 1];
    return n > 0 && n <= SPShopItem::kMaxDetailImages ? long(n) : 0;
}

bool ArtworkDataController::isColorable(std::size_t pack) const {
    // The packaged pack has no record to read, so it is answered here, in line with the
    // "colorable" value of getLocalArtWorkInfo.
    if (pack == 0 || pack >= getArkworkPackCount()) return false;
    return m_packs->records.record(pack - 1).childSnapshot("colorable").value().toBool();
}

std::string ArtworkDataController::getArtWorkPathForPack(std::size_t pack, long n) const {
    if (pack >= getArkworkPackCount() || n < 0) return {};
    if (isPackLocal(pack))
        return fnd::Bundle::main().pathForResource(std::to_string(n), "png", kLocalResourceFolder);
    const std::string base = ShopInfoCenter::shared().baseURLForKey(kBaseURLKey);
    // Without a base there is no address to build, and a bare relative path must not pass for one.
    if (base.empty()) return {};
    // Nothing is put between base and name, so the base has to bring its own trailing slash. A
    // pack "A B" with n = 3 adds "A%20B/3.png".
    return base + fnd::URL::percentEncode(packName(pack), fnd::URL::Part::PathSegment) + "/" +
           std::to_string(n) + ".png";
}

std::string ArtworkDataController::getArtWorkPathForCategoryName(const std::string& name, long n) const {
    // The search begins at the packaged pack, so the name "Birthday" finds that one even when a
    // database pack shares it; the latter is reachable only by index.
    for (std::size_t pack = 0; pack < getArkworkPackCount(); ++pack)
        if (packName(pack) == name) return getArtWorkPathForPack(pack, n);
    return {};
}

std::size_t ArtworkDataController::heldBytes() const {
    // Capacities are counted rather than sizes, since they are what the buffers really occupy.
    return sizeof(Packs) + m_packs->records.keyBytes() + m_packs->names.capacity() +
           (m_packs->nameEnds.capacity() + m_packs->counts.capacity()) * sizeof(std::uint32_t);
}

} // namespace tintora
