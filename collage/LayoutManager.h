#pragma once
// Merges downloaded collage layout packs. Made once by the app's start-up, it listens for
// finished content downloads for the rest of the run; for a layout pack it reads every
// property list of the pack's folder under Documents/"Creativelayout", merges their
// shapes into the shape store through the collage document and records them in the
// user's preference record, from which the document merges them again at later launches.
//
// A pack comes from outside, so: its folder name must be one plain path component, its
// entries may not be symbolic links and no list may exceed 2 MB (otherwise the pack is
// refused whole: nothing merged, nothing recorded); each list must pass the template
// checks (otherwise it alone is skipped, with the reason logged). The merge always runs
// on the main thread, whatever thread posts the notification.

#include "content/ContentPackInstalled.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tintora {

class LayoutManagerDelegate {
public:
    virtual ~LayoutManagerDelegate() = default;
    virtual void updateAfterLayoutDownload() {}
};

class LayoutManager {
public:
    // At most this many entries in a pack folder.
    static constexpr std::size_t kMaxPackEntries = 256;

    static LayoutManager& shared();
    static bool isCreated();
    // Ends the shared manager (it stops listening); the next `shared()` makes a new one.
    static void resetForTesting();
    ~LayoutManager();

    std::weak_ptr<LayoutManagerDelegate> delegate;
    void setDelegate(const std::shared_ptr<LayoutManagerDelegate>& d) { delegate = d; }

    void updateWithDownloadedLayouts(const ContentPackInstalled& pack);
    // Merges the pack in that folder now (main thread). False when the pack was refused
    // whole (unsafe name, symbolic link, oversized list).
    bool mergePackFolder(const std::string& folder);

    // A folder name that is one plain path component.
    static bool isSafePackFolderName(const std::string& name);
    static std::filesystem::path packRoot();

    LayoutManager();

private:
    platform::foundation::ObserverToken m_downloadObserver;
};

} // namespace tintora
