/*
 * Keeps the filter catalogue as two lists: one built from the fixed rows below, and a copy of it
 * that the counts and titles are read from. Lookup images live in a map keyed by their server
 * location, so recording, finding and rendering a filter meet through getPathForFilterImage. A
 * thumbnail needs setOriginalImage to have been called first; it then runs that photo and the
 * filter's table through a two-input lookup filter. The category lists, the image map and the
 * photo have separate locks. A finished download is passed to the main thread, saved in the
 * preferences and followed by a rebuild and a call to the delegate.
 */
#include "photoeditor/VRNFilterManager.h"

#include "content/ShopInfoCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/gl/filters/LookupFilter.h"
#include "platform/graphics/ImageCodec.h"
#include "projects/services/UserPreference.h"

#include <atomic>
#include <cstdio>

namespace tintora {

namespace log = platform::foundation::log;
using platform::foundation::Value;

namespace {

// Kept outside the instance so that isCreated can answer without running the constructor.
std::atomic<bool> g_filterManagerCreated{false};

struct FilterCategoryRow {
    const char* name;
    int filters;
};

// The app's categories; each count includes filter 0 (no filter).
constexpr FilterCategoryRow kFilterCategoryRows[] = {
    {"01.Basic", 16},  {"02.Black & White", 16}, {"03.Duo Tone", 9},
    {"04.Summer", 13}, {"05.Vintage", 12},       {"06.Western", 10},
};

} // namespace

// A function-local static is built on the first call, and C++ makes that safe when several threads
// arrive together.
VRNFilterManager& VRNFilterManager::sharedInstance() {
    static VRNFilterManager instance;
    return instance;
}

bool VRNFilterManager::isCreated() {
    return g_filterManagerCreated.load();
}

// The flag is raised before loading starts, so isCreated is already true while the categories are
// being built. The observer comes last, when the lists are ready.
VRNFilterManager::VRNFilterManager() {
    g_filterManagerCreated = true;
    loadAllFilters();
    m_downloadObserver =
        ContentPackInstalled::observe([this](const ContentPackInstalled& pack) { downloadComplete(pack); });
}

void VRNFilterManager::loadAllFilters() {
    {
        // The inner block releases the image lock before the category lock is taken below, so the
        // two are not held together here.
        std::lock_guard lock(m_lookupMutex);
        m_dictLookupFilter.clear();
    }
    // The local list must be filled first, because updateFilterCategories copies from it.
    loadLocalFilterCategories();
    updateFilterCategories();
}

void VRNFilterManager::loadLocalFilterCategories() {
    std::lock_guard categories(m_categoryMutex);
    arrFilterCategoryLocal.clear();
    for (const auto& row : kFilterCategoryRows) {
        // For "03.Duo Tone" with 9 filters this makes the thumbnail name plus lookup00.png to
        // lookup08.png. initWithName drops the thumbnail, leaving 9 names with lookup00.png at
        // index 0.
        std::vector<std::string> files{"filterThumbnail.png"};
        // A count below 1 still yields filter 0, so a category is never empty.
        const int count = row.filters < 1 ? 1 : row.filters;
        for (int j = 0; j < count; ++j) {
            char name[32];
            std::snprintf(name, sizeof name, "lookup%02d.png", j);
            files.emplace_back(name);
        }
        auto category = VRNFilterCategory::initWithName(row.name, files);
        category->categoryType = 0;
        arrFilterCategoryLocal.push_back(category);
    }
}

// Each category is copied, so a change to an entry in arrFilterCategory leaves the one in
// arrFilterCategoryLocal as it was.
void VRNFilterManager::updateFilterCategories() {
    std::lock_guard categories(m_categoryMutex);
    arrFilterCategory.clear();
    for (const auto& category : arrFilterCategoryLocal)
        arrFilterCategory.push_back(category->copy());
}

int VRNFilterManager::getNumberOfFilterCategory() const {
    std::lock_guard categories(m_categoryMutex);
    return static_cast<int>(arrFilterCategory.size());
}

int VRNFilterManager::getNumberOfFiltersOfCategory(int categoryIndex) const {
    std::lock_guard categories(m_categoryMutex);
    // getNumberOfFilterCategory locks the same mutex again on this thread, which works because the
    // mutex is recursive; a plain one would deadlock.
    if (categoryIndex < 0 || categoryIndex >= getNumberOfFilterCategory()) return 0;
    return static_cast<int>(arrFilterCategory[static_cast<std::size_t>(categoryIndex)]->arrFilters.size());
}

// For app categories the three-character order prefix is cut, so "01.Basic" becomes "Basic". Names
// shorter than three characters, and categories of another type, keep their full name.
std::vector<std::string> VRNFilterManager::getToolBarItems() const {
    std::lock_guard categories(m_categoryMutex);
    std::vector<std::string> titles;
    for (const auto& category : arrFilterCategory)
        titles.push_back(category->categoryType == 0 && category->strCategoryName.size() >= 3
                             ? category->strCategoryName.substr(3)
                             : category->strCategoryName);
    return titles;
}

// Category 2 and filter 5 give "filters/2/lookup05.png" after the base. No separator is added, so
// the base has to end with one. The result is also the key of the image map; the indexes are not
// range-checked here.
std::string VRNFilterManager::getPathForFilterImage(int categoryIndex, int filterIndex) const {
    char tail[64];
    std::snprintf(tail, sizeof tail, "filters/%d/lookup%02d.png", categoryIndex, filterIndex);
    return ShopInfoCenter::shared().baseURLForKey("mainBase") + tail;
}

// The filter index comes first here but second in getPathForFilterImage, and both are int, so the
// compiler does not catch a swap.
bool VRNFilterManager::isImageDownloaded(int filterIndex, int categoryIndex) {
    const std::string path = getPathForFilterImage(categoryIndex, filterIndex);
    std::lock_guard lock(m_lookupMutex);
    return m_dictLookupFilter.count(path) > 0;
}

platform::graphics::ImagePtr VRNFilterManager::fallbackLookupImage() {
    // Decoded once, on first use. A failed decode is kept as null too, so the error is logged once
    // and later calls return null without trying again.
    static const platform::graphics::ImagePtr image = [] {
        const std::string path =
            platform::foundation::Bundle::main().pathForResource("lookup00", "png", "photoeditor");
        auto decoded = platform::graphics::ImageCodec::decodeFile(path);
        if (!decoded) log::error("VRNFilterManager: the packaged lookup00 cannot be read");
        return decoded ? decoded.image : nullptr;
    }();
    return image;
}

// Unlike getLookUpImageOfFilter, this leaves the map unchanged when it falls back to the packaged
// table.
platform::graphics::ImagePtr VRNFilterManager::lookUpImageOfFilter(int filterIndex, int categoryIndex) {
    const std::string path = getPathForFilterImage(categoryIndex, filterIndex);
    {
        std::lock_guard lock(m_lookupMutex);
        auto it = m_dictLookupFilter.find(path);
        if (it != m_dictLookupFilter.end()) return it->second;
    }
    return fallbackLookupImage();
}

std::shared_ptr<platform::gl::StillImageSource> VRNFilterManager::getLookUpImageOfFilter(int filterIndex,
                                                                                         int categoryIndex) {
    const std::string path = getPathForFilterImage(categoryIndex, filterIndex);
    platform::graphics::ImagePtr image;
    {
        // The search and the insertion share one lock, so a table recorded by another thread
        // cannot slip in between and be overwritten by the fallback.
        std::lock_guard lock(m_lookupMutex);
        auto it = m_dictLookupFilter.find(path);
        if (it != m_dictLookupFilter.end()) {
            image = it->second;
        } else {
            // The location is a server address: it is never read as a local file.
            image = fallbackLookupImage();
            // A null fallback is not stored, so the map never gains a null image here.
            if (image) m_dictLookupFilter[path] = image;
        }
    }
    return platform::gl::StillImageSource::create(image);
}

// Size is checked before locking, so a rejected image leaves the earlier entry in place. An
// accepted one replaces whatever the path held, including the packaged table.
bool VRNFilterManager::recordLookupImage(const std::string& path, const platform::graphics::ImagePtr& image) {
    if (!image) return false;
    const int w = image->uprightPixelWidth();
    const int h = image->uprightPixelHeight();
    if (w != kLookupImageSide || h != kLookupImageSide) {
        log::warning(
            log::format("VRNFilterManager: a %d x %d image is not a lookup table; not recorded", w, h));
        return false;
    }
    std::lock_guard lock(m_lookupMutex);
    m_dictLookupFilter[path] = image;
    return true;
}

platform::graphics::ImagePtr
VRNFilterManager::getThumbnailForFilterIndex(int filterIndex, int categoryIndex,
                                             const platform::graphics::ImagePtr& filterImg) {
    if (categoryIndex < 0 || categoryIndex >= getNumberOfFilterCategory() || filterIndex < 0 ||
        filterIndex >= getNumberOfFiltersOfCategory(categoryIndex))
        return nullptr;
    // Recording comes first so that getLookUpImageOfFilter below finds this image. If it is
    // refused, rendering goes on with the table already recorded or with the packaged one.
    if (filterImg) recordLookupImage(getPathForFilterImage(categoryIndex, filterIndex), filterImg);
    auto base = platform::gl::StillImageSource::create(imgOriginal());
    auto table = getLookUpImageOfFilter(filterIndex, categoryIndex);
    if (!base || !table) return nullptr;
    auto filter = std::make_shared<platform::gl::LookupFilter>();
    // Input 0 is the photo and input 1 the lookup table; swapping them would use the photo as the
    // colour table.
    base->addTarget(filter, 0);
    table->addTarget(filter, 1);
    // Capture is requested before either source is processed, so that it covers the frame these
    // two calls produce.
    filter->useNextFrameForImageCapture();
    base->processImage();
    table->processImage();
    return filter->imageFromCurrentFramebuffer();
}

bool VRNFilterManager::recordLookupImageOfFilter(int filterIndex, int categoryIndex,
                                                 const platform::graphics::ImagePtr& image) {
    if (!image || categoryIndex < 0 || categoryIndex >= getNumberOfFilterCategory() || filterIndex < 0 ||
        filterIndex >= getNumberOfFiltersOfCategory(categoryIndex))
        return false;
    return recordLookupImage(getPathForFilterImage(categoryIndex, filterIndex), image);
}

void VRNFilterManager::setOriginalImage(const platform::graphics::ImagePtr& image) {
    std::lock_guard lock(m_originalMutex);
    m_imgOriginal = image;
}

// Returns a shared pointer copied under the lock, so a thread rendering a thumbnail keeps its
// photo alive even if setOriginalImage replaces it meanwhile.
platform::graphics::ImagePtr VRNFilterManager::imgOriginal() const {
    std::lock_guard lock(m_originalMutex);
    return m_imgOriginal;
}

void VRNFilterManager::downloadComplete(const ContentPackInstalled& pack) {
    // The fields are copied out because the block runs later, when the pack reference may no
    // longer be valid. hasTitle keeps a missing title distinct from an empty one.
    const std::string group = pack.filterGroupName.value_or(std::string());
    const bool hasTitle = pack.title.has_value();
    const std::string title = pack.title.value_or(std::string());
    platform::foundation::dispatch::main().async([this, group, hasTitle, title] {
        // A pack without a filter group name changes nothing: no preference is written and the
        // delegate is not called.
        if (group.empty()) return;
        platform::foundation::Dictionary entry{{"filterGroupName", Value(group)}};
        if (hasTitle) entry["filterCategoryName"] = Value(title);
        auto preference = UserPreference::defaultPreference();
        if (!preference) return;
        preference->updateFilterGroupsWith(platform::foundation::Array{Value(entry)});
        // Saved before the reload, so the new group is already stored when the delegate refreshes
        // its views.
        preference->save();
        reloadCategories();
    });
}

void VRNFilterManager::reloadCategories() {
    updateFilterCategories();
    // The delegate is held weakly; once it is gone, the lists are still rebuilt and the call is
    // skipped.
    if (auto delegate = filterManger()) delegate->updateViewsForNewFilterCategory();
}

} // namespace tintora
