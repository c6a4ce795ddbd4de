/*
 * Keeps one entry per photo identifier, which first waits for its decode and then holds the
 * decoded copy. `request` makes or reuses the entry and either answers at once or queues the
 * caller; `decoded` fills the entry and releases the queue; `answer` scales for one caller. A
 * replaced file, `forget` or a failed decode ends an entry, and whoever still waits gets nullptr.
 * `trim` runs after both `request` and `decoded`, because a new entry can exceed the capacity and
 * a newly filled one can be dropped.
 */
#include "mediapicker/PickedPhotoImages.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/photos/ImageManager.h"

namespace mediapicker {

namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

// The separator keeps the two numbers apart: 12 and 3 never read the same as 1 and 23.
std::string PickedPhotoImages::versionOf(const ph::Asset& asset) {
    return std::to_string(asset.modificationDate().secondsSince1970) + "|" +
           std::to_string(asset.properties().fileSize);
}

// Works out the copy's size without decoding. It must use the same size and content mode as the
// decode in `request`, or `serves` would accept pictures the copy cannot cover.
gfx::Size PickedPhotoImages::copySize(const ph::Asset& asset) const {
    const gfx::Size size = m_hooks.imageSize ? m_hooks.imageSize() : ph::kImageManagerMaximumSize;
    return ph::ImageManager::resultSize(asset.pixelWidth(), asset.pixelHeight(), size,
                                        ph::ContentMode::AspectFit);
}

bool PickedPhotoImages::serves(const ph::AssetPtr& asset, gfx::Size targetSize,
                               ph::ContentMode contentMode) const {
    if (!asset || asset->mediaType() != ph::MediaType::Image || asset->isCloudOnly()) return false;
    if (asset->pixelWidth() <= 0 || asset->pixelHeight() <= 0) return false;
    // Scaled down from the copy, never up: the picture asked for must fit inside it.
    const gfx::Size copy = copySize(*asset);
    const gfx::Size want =
        ph::ImageManager::resultSize(asset->pixelWidth(), asset->pixelHeight(), targetSize, contentMode);
    // With a 4000x3000 photo and an image size of 1000x1000 the copy is 1000x750. An aspect-fit
    // target of 400x400 needs 400x300 and is served; 2000x2000 needs 2000x1500 and is not.
    return want.width <= copy.width && want.height <= copy.height;
}

bool PickedPhotoImages::holds(const ph::AssetPtr& asset) const {
    if (!asset) return false;
    auto it = m_entries.find(asset->localIdentifier());
    // An entry made for an earlier version of the file does not count.
    return it != m_entries.end() && it->second.version == versionOf(*asset);
}

void PickedPhotoImages::request(const ph::AssetPtr& asset, gfx::Size targetSize, ph::ContentMode contentMode,
                                Handler handler) {
    if (!asset) return;
    const std::string id = asset->localIdentifier();
    const std::string version = versionOf(*asset);
    auto it = m_entries.find(id);
    if (it != m_entries.end() && it->second.version != version) {
        // The file was replaced: whoever waits for the old picture gets none.
        auto waiting = std::move(it->second.waiting);
        // The waiting list is moved out first, since erasing the entry destroys it.
        m_entries.erase(it);
        for (auto& w : waiting)
            w(nullptr);
        it = m_entries.end();
    }
    if (it == m_entries.end()) {
        Entry entry;
        entry.version = version;
        // Tells a late result from the current one: if decode 1 is replaced by decode 2, `decoded`
        // compares 1 with 2 and drops the old picture.
        entry.decode = m_nextDecode++;
        it = m_entries.emplace(id, std::move(entry)).first;
        // The one decode of this photo: as the import asks for it, so the import's picture
        // and the copy are the same.
        ph::ImageRequestOptions options;
        options.deliveryMode = ph::ImageRequestDeliveryMode::HighQualityFormat;
        options.resizeMode = ph::ImageRequestResizeMode::Exact;
        // A pending decode must not keep this object alive. The object has to be owned by a
        // shared_ptr, otherwise this pointer is empty and no result arrives.
        std::weak_ptr<PickedPhotoImages> weak = weak_from_this();
        const std::uint64_t decode = it->second.decode;
        ph::ImageManager::defaultManager().requestImageForAsset(
            asset, m_hooks.imageSize ? m_hooks.imageSize() : ph::kImageManagerMaximumSize,
            ph::ContentMode::AspectFit, options,
            [weak, id, decode](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                if (auto self = weak.lock()) self->decoded(id, decode, std::move(image));
            });
    }
    Entry& entry = it->second;
    entry.lastUse = ++m_clock;
    if (entry.image)
        answer(entry.image, targetSize, contentMode, handler);
    else
        entry.waiting.push_back([targetSize, contentMode, handler](gfx::ImagePtr copy) {
            answer(copy, targetSize, contentMode, handler);
        });
    // May drop the very copy just used, if it is not picked; the answer holds its own reference to
    // the image.
    trim();
}

void PickedPhotoImages::decoded(const std::string& identifier, std::uint64_t decode, gfx::ImagePtr image) {
    auto it = m_entries.find(identifier);
    // The entry was forgotten or replaced, and its waiters have already been told nullptr.
    if (it == m_entries.end() || it->second.decode != decode) return;
    auto waiting = std::move(it->second.waiting);
    it->second.waiting.clear();
    if (image)
        it->second.image = image;
    else
        m_entries.erase(it); // an unreadable photo keeps no entry: a later pick reads it again
    for (auto& w : waiting)
        w(image);
    trim();
}

void PickedPhotoImages::answer(const gfx::ImagePtr& copy, gfx::Size targetSize, ph::ContentMode contentMode,
                               const Handler& handler) {
    if (!handler) return;
    if (!copy) {
        dispatch::main().async([handler] { handler(nullptr); });
        return;
    }
    const gfx::Size want =
        ph::ImageManager::resultSize(copy->pixelWidth(), copy->pixelHeight(), targetSize, contentMode);
    // The cast cuts off any fraction, so 333.75 becomes 333.
    const int w = static_cast<int>(want.width), h = static_cast<int>(want.height);
    if (w == copy->pixelWidth() && h == copy->pixelHeight()) {
        dispatch::main().async([handler, copy] { handler(copy); });
        return;
    }
    // Captures no `this`, so the answer still arrives if the cache is gone by then.
    dispatch::global().async([handler, copy, w, h] {
        auto scaled = gfx::ImageUtils::resize(copy, w, h);
        dispatch::main().async([handler, scaled] { handler(scaled); });
    });
}

// A running decode is not cancelled; its result finds no entry in `decoded` and is ignored.
void PickedPhotoImages::forget(const std::string& identifier) {
    auto it = m_entries.find(identifier);
    if (it == m_entries.end()) return;
    auto waiting = std::move(it->second.waiting);
    m_entries.erase(it);
    for (auto& w : waiting)
        w(nullptr);
}

void PickedPhotoImages::trim() {
    // Without a capacity hook no unpicked copy is kept. With room for 2, a picked photo and two
    // unpicked ones last used at 5 and 3, the one used at 3 goes.
    const std::size_t room = m_hooks.capacity ? m_hooks.capacity() : 0;
    while (m_entries.size() > room) {
        // The copy used longest ago among the decoded photos no longer picked; pictures on
        // their way and picked photos stay.
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!it->second.image || (m_hooks.isPicked && m_hooks.isPicked(it->first))) continue;
            if (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        // Nothing left may be dropped, so the count can stay above the capacity; returning here
        // ends the loop.
        if (oldest == m_entries.end()) return;
        m_entries.erase(oldest);
    }
}

} // namespace mediapicker
