#pragma once
// The sticker packs the sticker chooser offers: the pack packaged with the app, always
// first, then the packs of the database node "Shop/Artworks". A pack's record stays in the
// delivered node (read in place when it is the bundled snapshot's); the list keeps what
// every tab and page needs of each pack, its name and picture count, compactly, and reads
// anything else from the record when asked. Every rebuild of the list is announced with
// kArtWorkChangedNotification (no user information).
//
// The packaged pack is told apart by where it came from, not by its name: a database pack
// that happens to be called "Birthday" is still fetched from the content server. Pack
// names go into image URLs as one percent-encoded path segment.
//
// Main thread only. A delivery's records are walked on a queue of their own (a catalogue of
// many thousand packs would hold up the main thread) and the list is rebuilt on the main
// thread, deliveries in the order they came; a list given with applyNodeValue meanwhile
// stands over an older delivery still being walked.

#include "content/NodeRecords.h"
#include "content/VRNArtworkInfo.h"

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

inline constexpr const char* kArtWorkChangedNotification = "kArtWorkChangedNotification";

class ArtworkDataController {
public:
    static constexpr const char* kNodePath = "Shop/Artworks";
    static constexpr const char* kLocalCategory = "Birthday";
    static constexpr long kLocalArtworkCount = 24;
    // The packaged pack's images: resources/artworks/Birthday/<n>.png.
    static constexpr const char* kLocalResourceFolder = "artworks/Birthday";
    // The content base URL key of the remote packs' images.
    static constexpr const char* kBaseURLKey = "artworks";

    static ArtworkDataController& sharedInstance();

    // Starts observing "Shop/Artworks" (once per launch); each delivery rebuilds the list.
    void loadDataFromFirebase();
    // Rebuilds the list from the node's value (null when it does not exist) at once and
    // announces it.
    void applyNodeValue(platform::foundation::Value node);
    // The same from a delivery of the node, read in place.
    void applyNode(const platform::services::DataSnapshot& node);

    std::vector<std::string> getArtWorkPacks() const;
    std::size_t getArkworkPackCount() const { return 1 + m_packs->records.size(); }
    long numberOfFilesInCategory(std::size_t pack) const;
    bool isColorable(std::size_t pack) const;
    // Whether the pack at `pack` is the packaged one.
    bool isPackLocal(std::size_t pack) const { return pack == 0; }
    // Whether a pack name is the packaged pack's (exact, case-sensitive). Images are located by
    // pack index instead: a database pack that shares the name still comes from the server.
    static bool isCategoryLocal(const std::string& name) { return name == kLocalCategory; }
    platform::foundation::Value getLocalArtWorkInfo() const;
    // Where artwork `n` of pack `pack` lies: a packaged file's path, or a URL on the
    // artworks base (base + encoded name + "/" + n + ".png"). Empty when there is none.
    std::string getArtWorkPathForPack(std::size_t pack, long n) const;
    // The same for a pack found by name (the first pack of that name).
    std::string getArtWorkPathForCategoryName(const std::string& name, long n) const;

    // Back to the packaged pack only (tests).
    void resetForTesting();

    // Bytes the list holds for its packs besides the delivered node.
    std::size_t heldBytes() const;

    int artworkDeliveries = 0;

    platform::graphics::Rect rcCanvas;
    platform::graphics::Rect rcWatermark;
    double padding = 0;

private:
    // The database's packs that the chooser offers, in the node's order: pack i + 1 is
    // record i, its name names[nameEnds[i - 1] .. nameEnds[i]) and its picture count counts[i].
    struct Packs {
        NodeRecords records;
        std::string names;
        std::vector<std::uint32_t> nameEnds;
        std::vector<std::uint32_t> counts;
        // Walks the "items" of a delivery of the node.
        static std::shared_ptr<const Packs> read(const platform::services::DataSnapshot& items);
    };

    ArtworkDataController();
    void install(std::shared_ptr<const Packs> packs);
    std::string packName(std::size_t pack) const;

    std::shared_ptr<const Packs> m_packs = std::make_shared<const Packs>();
    // Bumped by every list given or delivery taken: a walk that finishes after a newer one
    // was asked for is dropped.
    std::uint64_t m_generation = 0;
};

} // namespace tintora
