/*
 * Keeps the photo list and creates its shared instance on first use. Items are held by shared
 * pointer, and replacing a photo rewrites the existing item, so code holding that item sees the
 * new photo. Index operations do nothing, or return null, false or an empty string, when the index
 * is outside the list.
 */
#include "collage/COLCoreData.h"

#include <mutex>

namespace tintora {

namespace {
// Guards only the pointer to the shared list; the list's own methods take no lock.
std::mutex g_mediaListLock;
std::shared_ptr<COLCoreData> g_mediaList;
} // namespace

std::shared_ptr<COLCoreData> COLCoreData::shared() {
    std::lock_guard<std::mutex> lock(g_mediaListLock);
    if (!g_mediaList) g_mediaList = std::make_shared<COLCoreData>();
    return g_mediaList;
}

void COLCoreData::resetForTesting() {
    std::lock_guard<std::mutex> lock(g_mediaListLock);
    // Code that already holds the old list keeps it; the next shared() call makes an empty one.
    g_mediaList.reset();
}

std::shared_ptr<COLImageProperty> COLCoreData::getMediaPropertyByIndex(std::int32_t index) const {
    if (index < 0 || index >= getMediaPropertyCount()) return nullptr;
    return arrMediaProperty[static_cast<std::size_t>(index)];
}

void COLCoreData::addMediaProperty(std::shared_ptr<COLImageProperty> property) {
    if (property) arrMediaProperty.push_back(std::move(property));
}

void COLCoreData::removeMediaPropertyByIndex(std::int32_t index) {
    if (index < 0 || index >= getMediaPropertyCount()) return;
    // Later items move down by one, so indexes past this one change.
    arrMediaProperty.erase(arrMediaProperty.begin() + index);
}

bool COLCoreData::swapMediaPropertyFirstIndex(std::int32_t first, std::int32_t second) {
    // The smaller index is checked against zero and the larger against the count, which covers
    // both. Equal valid indexes change nothing and still return true.
    if (std::min(first, second) < 0 || std::max(first, second) >= getMediaPropertyCount()) return false;
    std::swap(arrMediaProperty[static_cast<std::size_t>(first)],
              arrMediaProperty[static_cast<std::size_t>(second)]);
    return true;
}

std::shared_ptr<COLImageProperty> COLCoreData::makeProperty(const std::string& url,
                                                            const platform::graphics::ImagePtr& image) {
    auto p = std::make_shared<COLImageProperty>();
    p->url = url;
    p->imgImage = image;
    // Requested with the image's own orientation, so the working image starts out turned the same
    // way as the original.
    p->imgImageMod = image ? image->withOrientation(image->orientation()) : nullptr;
    p->imageOrientation = image ? static_cast<std::int64_t>(image->orientation()) : 0;
    return p;
}

void COLCoreData::addImagePropertyWithURL(const std::string& url, const platform::graphics::ImagePtr& image) {
    // The item is added even when the image is null; its images are then null and its orientation
    // 0.
    arrMediaProperty.push_back(makeProperty(url, image));
}

void COLCoreData::replaceImagePropertyWithUrl(const std::string& url,
                                              const platform::graphics::ImagePtr& image, std::int32_t index) {
    if (index < 0 || index >= getMediaPropertyCount()) return;
    auto made = makeProperty(url, image);
    made->intFilter = 0;
    replaceMediaProperty(*made, index);
}

void COLCoreData::replaceMediaProperty(const COLImageProperty& property, std::int32_t index) {
    auto target = getMediaPropertyByIndex(index);
    if (!target) return;
    // Fields are copied one by one so that the ones not listed here survive. The filter and the
    // colour adjustments go back to their defaults, whatever `property` holds.
    target->url = property.url;
    target->imgImage = property.imgImage;
    target->imgImageMod = property.imgImageMod;
    target->imageOrientation = property.imageOrientation;
    target->boolOrientationModified = true;
    target->intFilter = 0;
    target->resetDefaultHSBC();
}

void COLCoreData::removeImagePropertyWithURL(const std::string& url) {
    // Walks backwards so that an erase shifts only items already checked. Going forwards, the
    // second of two neighbouring matches would be skipped.
    for (auto i = arrMediaProperty.size(); i-- > 0;)
        if (arrMediaProperty[i]->url == url)
            arrMediaProperty.erase(arrMediaProperty.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string COLCoreData::getImageUrlAtIndex(std::int32_t index) const {
    auto p = getMediaPropertyByIndex(index);
    return p ? p->url : std::string();
}

} // namespace tintora
