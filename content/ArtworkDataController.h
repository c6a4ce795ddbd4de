#pragma once
// The sticker packs the sticker chooser offers: the pack packaged with the app, always
// first, then the packs of the database node "Shop/Artworks". Each pack is its record as
// read ("category", "colorable", "items" and whatever else it carries). Every rebuild of
// the list is announced with kArtWorkChangedNotification (no user information).
//
// The packaged pack is told apart by where it came from, not by its name: a database pack
// that happens to be called "Birthday" is still fetched from the content server. Pack
// names go into image URLs as one percent-encoded path segment.
//
// Main thread only (the database delivers there).

#include "content/VRNArtworkInfo.h"

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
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
    // Rebuilds the list from a delivery of the node (null when it does not exist) and
    // announces it.
    void applyNodeValue(const platform::foundation::Value& node);

    std::vector<std::string> getArtWorkPacks() const;
    std::size_t getArkworkPackCount() const { return artworks.size(); }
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

    // The packs, packaged first; a pack's index is its tab and page in the chooser.
    std::vector<platform::foundation::Value> artworks;
    int artworkDeliveries = 0;

    platform::graphics::Rect rcCanvas;
    platform::graphics::Rect rcWatermark;
    double padding = 0;

private:
    ArtworkDataController();
};

} // namespace tintora
