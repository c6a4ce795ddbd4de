#pragma once
// The photo editor's filter catalogue: six categories of lookup-table filters defined by
// the app, the location of each filter's lookup image on the content server, the images
// fetched so far (kept for the rest of the run), filter thumbnails rendered on a reduced
// copy of the photo, and the handling of finished filter-pack downloads.
//
// Lookup images are only ever fetched from the server (by the filter strip's image
// loader) and handed over; a location is never read as a local file. Only a 512 x 512
// image is a lookup table: anything else counts as not fetched and is logged. Until a
// filter's image is recorded, the packaged identity table "lookup00" stands in.
//
// Main thread, except `getThumbnailForFilterIndex`, which several threads may run at once;
// the table of recorded images is guarded by one lock.

#include "content/ContentPackInstalled.h"
#include "photoeditor/VRNFilterCategory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gl/filters/StillImageSource.h"
#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tintora {

class VRNFilterManagerDelegate {
public:
    virtual ~VRNFilterManagerDelegate() = default;
    virtual void updateViewsForNewFilterCategory() {}
};

class VRNFilterManager {
public:
    static constexpr int kLookupImageSide = 512;

    static VRNFilterManager& sharedInstance();
    // Whether the shared instance has been made (without making it).
    static bool isCreated();

    std::vector<std::shared_ptr<VRNFilterCategory>> arrFilterCategoryLocal;
    std::vector<std::shared_ptr<VRNFilterCategory>> arrFilterCategory;

    void loadAllFilters();
    void loadLocalFilterCategories();
    void updateFilterCategories();
    int getNumberOfFilterCategory() const;
    int getNumberOfFiltersOfCategory(int categoryIndex) const;
    std::vector<std::string> getToolBarItems() const;
    // The base for "mainBase" followed by filters/<category>/lookup<NN>.png.
    std::string getPathForFilterImage(int categoryIndex, int filterIndex) const;
    bool isImageDownloaded(int filterIndex, int categoryIndex);
    // The recorded image, else the packaged "lookup00".
    platform::graphics::ImagePtr lookUpImageOfFilter(int filterIndex, int categoryIndex);
    // A source over the recorded image, else over "lookup00", which is then recorded.
    std::shared_ptr<platform::gl::StillImageSource> getLookUpImageOfFilter(int filterIndex,
                                                                           int categoryIndex);
    // Records `filterImg` (when given and 512 x 512) and renders the filter on the thumbnail
    // base; nullptr for indexes out of range or without a thumbnail base.
    platform::graphics::ImagePtr getThumbnailForFilterIndex(int filterIndex, int categoryIndex,
                                                            const platform::graphics::ImagePtr& filterImg);
    // Records a fetched lookup image for a filter without rendering anything; false when
    // the indexes are out of range or the image is not a lookup table.
    bool recordLookupImageOfFilter(int filterIndex, int categoryIndex,
                                   const platform::graphics::ImagePtr& image);
    void setOriginalImage(const platform::graphics::ImagePtr& image);
    platform::graphics::ImagePtr imgOriginal() const;
    void downloadComplete(const ContentPackInstalled& pack);
    void reloadCategories();
    std::shared_ptr<VRNFilterManagerDelegate> filterManger() const { return m_delegate.lock(); }
    void setFilterManger(const std::shared_ptr<VRNFilterManagerDelegate>& delegate) { m_delegate = delegate; }

    // The packaged identity table (filter 0).
    static platform::graphics::ImagePtr fallbackLookupImage();

private:
    VRNFilterManager();
    // Records `image` under `path` when it is a 512 x 512 table; false (logged) otherwise.
    bool recordLookupImage(const std::string& path, const platform::graphics::ImagePtr& image);

    // Guards the category lists, which thumbnails read from other threads.
    mutable std::recursive_mutex m_categoryMutex;
    std::mutex m_lookupMutex;
    std::map<std::string, platform::graphics::ImagePtr> m_dictLookupFilter;
    mutable std::mutex m_originalMutex;
    platform::graphics::ImagePtr m_imgOriginal;
    std::weak_ptr<VRNFilterManagerDelegate> m_delegate;
    platform::foundation::ObserverToken m_downloadObserver;
};

} // namespace tintora
