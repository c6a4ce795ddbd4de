/*
 * Finds the image for one link and hands it to one or many callers. fetch and fetchWithSize answer
 * from the held image if there is one and otherwise go through asynchFetchOnQueue, which tries a
 * local file, the disk cache, a running or finished download, and then a new download. m_mutex
 * guards the held image, the download flag, the task and the list of waiters, which callers and
 * background work share. Loads store their result with updateContent first and then call answer,
 * which reads it back.
 */
#include "content/AsynchImage.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/Digest.h"
#include "platform/net/WebImageDownloader.h"
#include "platform/net/WebImageManager.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
namespace fs = std::filesystem;
using platform::graphics::ImageCodec;
using platform::graphics::Size;

std::shared_ptr<AsynchImage> AsynchImage::initWithLink(const std::string& link) {
    auto loader = VRObject::initWithInfo<AsynchImage>({{"imageLink", link}});
    loader->m_localAllowed = true;
    return loader;
}

const AsynchImage::PropertyTable& AsynchImage::propertyTable() const {
    static const PropertyTable t = {bind("imageLink", &AsynchImage::imageLink)};
    return t;
}

// Returns a copy of the pointer, so the caller's image stays alive even if updateContent replaces
// it on another thread.
AsynchImage::ImagePtr AsynchImage::contentImage() const {
    std::lock_guard lock(m_mutex);
    return m_contentImage;
}

void AsynchImage::updateContent(const ImagePtr& image) {
    std::lock_guard lock(m_mutex);
    m_contentImage = image;
}

fs::path AsynchImage::getImagePath(const std::string& name) {
    return platform::foundation::Sandbox::caches() / name;
}

std::string AsynchImage::getUniqueName(const std::string& link) {
    // A fixed function of the link's characters, so the name is the same in every launch.
    auto digest = platform::net::Digest::sha256(link);
    // Packs the first eight digest bytes with the first as the highest. A first byte of 0x80 or
    // more sets the sign bit, so the name then begins with a minus sign.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | digest[static_cast<std::size_t>(i)];
    const auto hash = static_cast<std::int64_t>(bits);
    std::string path = link;
    // The query and fragment are cut only for finding the extension: "a/pic.png?v=2" leaves
    // "pic.png" and then "png". The hash above still covers the whole link, so "?v=2" and "?v=3"
    // give different files. A last part without a dot gives a name that ends in a dot.
    if (auto cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
    std::string last =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    auto dot = last.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    return platform::foundation::log::format("%" PRId64 ".%s", hash, extension.c_str());
}

AsynchImage::ImagePtr AsynchImage::imageByScalingAndCropping(Size size, const ImagePtr& source) {
    if (!source || size.width <= 0 || size.height <= 0) return nullptr;
    auto context = platform::graphics::DrawingContext::createImageContext(size, false, 1.0);
    if (!context) return nullptr;
    const Size s = source->size();
    if (s.width == size.width && s.height == size.height) {
        context->drawImage(source, {0, 0, size.width, size.height});
        return context->makeImage();
    }
    const double fw = size.width / s.width, fh = size.height / s.height;
    // The larger factor makes the image cover both sides; the smaller would leave bars. A 400x200
    // source for 100x100 has factors 0.25 and 0.5, so it is drawn at 200x100 from x = -50, which
    // crops 50 from each side.
    const double f = std::max(fw, fh);
    const double w = s.width * f, h = s.height * f;
    if (fw > fh)
        context->drawImage(source, {0, (size.height - h) / 2, w, h});
    else
        context->drawImage(source, {(size.width - w) / 2, 0, w, h});
    return context->makeImage();
}

// An empty result means that there is no local file to use and sends asynchFetchOnQueue on to its
// next source. Relative paths, folders and file URLs that do not parse all end that way.
std::string AsynchImage::localFilePath() const {
    if (!m_localAllowed) return {};
    std::string path = imageLink;
    if (path.rfind("file://", 0) == 0) {
        auto url = platform::foundation::URL::parse(path);
        path = url ? url->path() : std::string();
    }
    std::error_code ec;
    if (path.empty() || path.front() != '/' || !fs::is_regular_file(path, ec)) return {};
    return path;
}

void AsynchImage::fetch(Completion completion) {
    if (auto image = contentImage()) {
        if (completion) completion(image);
        return;
    }
    // With cache false, a plain fetch neither reads nor writes the file in the caches folder.
    asynchFetchOnQueue(nullptr, false, std::move(completion));
}

void AsynchImage::fetchWithSize(Size size, Completion completion) {
    auto self = std::static_pointer_cast<AsynchImage>(shared_from_this());
    // Scaling runs on the queue that calls this lambda, so both uses below put it on the
    // background queue, and only the finished result moves to the main queue. A null image skips
    // the scaling and is passed on as null.
    auto scaleAndAnswer = [size, completion](const ImagePtr& image) {
        auto result = image ? imageByScalingAndCropping(size, image) : nullptr;
        dispatch::main().async([completion, result] {
            if (completion) completion(result);
        });
    };
    if (auto image = contentImage()) {
        // An exact match in size needs no work, so the completion runs at once on the caller's
        // thread, before this method returns.
        if (image->size().width == size.width && image->size().height == size.height) {
            if (completion) completion(image);
            return;
        }
        dispatch::global(dispatch::Priority::Background).async([image, scaleAndAnswer] {
            scaleAndAnswer(image);
        });
        return;
    }
    asynchFetchOnQueue(&dispatch::global(dispatch::Priority::Background), false, scaleAndAnswer);
}

void AsynchImage::fetchInQueue(URLCompletion completion) {
    platform::net::WebImageManager::shared().loadImageWithURL(
        imageLink, platform::net::WebImageRetryFailed,
        [completion](const ImagePtr& image, const std::string&, const std::string& url) {
            if (completion) completion(image, url);
        });
}

void AsynchImage::answer(std::vector<Waiter> waiters) {
    // The image is read once, so all waiters of a batch get the same one. After a failed load with
    // no image held it is null, which is how callers learn of the failure.
    auto image = contentImage();
    for (auto& w : waiters) {
        auto* queue = w.queue ? w.queue : &dispatch::main();
        queue->async([completion = std::move(w.completion), image] {
            if (completion) completion(image);
        });
    }
}

void AsynchImage::asynchFetchOnQueue(dispatch::Queue* queue, bool cache, Completion completion) {
    // The background work and the download callback capture self, which keeps the loader alive
    // until its waiters are answered, even if the caller lets go of it.
    auto self = std::static_pointer_cast<AsynchImage>(shared_from_this());
    Waiter waiter{queue, std::move(completion)};

    // 1. A local file, read in the background.
    if (const std::string path = localFilePath(); !path.empty()) {
        dispatch::global(dispatch::Priority::Background).async([self, path, waiter] {
            auto decoded = ImageCodec::decodeFile(path);
            // A failed decode leaves the image already held in place, and the waiter is still
            // answered.
            if (decoded.image) self->updateContent(decoded.image);
            self->answer({waiter});
        });
        return;
    }
    // 2. The disk cache.
    const fs::path cachePath = getImagePath(getUniqueName(imageLink));
    std::error_code ec;
    if (cache && fs::is_regular_file(cachePath, ec)) {
        dispatch::global(dispatch::Priority::Background).async([self, cachePath, waiter] {
            auto decoded = ImageCodec::decodeFile(cachePath.string());
            if (decoded.image) self->updateContent(decoded.image);
            self->answer({waiter});
        });
        return;
    }
    // 3. A download in flight answers this caller too; a finished one has its image.
    {
        std::lock_guard lock(m_mutex);
        // The flag stays up until the waiters are taken out, so a caller that arrives while the
        // downloaded file is being saved still joins the list and is answered with the rest.
        if (m_downloading) {
            m_waiters.push_back(std::move(waiter));
            return;
        }
        if (m_dTask && m_contentImage) {
            auto image = m_contentImage;
            auto* q = waiter.queue ? waiter.queue : &dispatch::main();
            q->async([c = std::move(waiter.completion), image] {
                if (c) c(image);
            });
            return;
        }
        // Set under the same lock as the checks above, so two callers arriving together cannot
        // both start a download: the second finds the flag and waits.
        m_downloading = true;
        m_waiters.push_back(std::move(waiter));
    }
    // 4. The download (https only: the library refuses anything else).
    const std::string url =
        platform::foundation::URL::percentEncode(imageLink, platform::foundation::URL::Part::Query);
    std::string extension = cachePath.extension().string();
    // The extension keeps its dot, so ".PNG" becomes ".png". The unsigned char parameter matters
    // because tolower is undefined for negative values, which bytes above 127 can be as plain
    // char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool png = extension == ".png";
    // The mutex is not held during this call, because the callback locks it too.
    auto task = platform::net::WebImageDownloader::shared().downloadImageWithURL(
        url, [self, cache, cachePath, png](const ImagePtr& image, const std::vector<std::uint8_t>&,
                                           const std::string& error, const std::string&) {
            if (!image) {
                platform::foundation::log::debug("AsynchImage: the download failed: " + error);
                std::vector<Waiter> waiters;
                {
                    // Clearing the flag and taking the list under one lock leaves nobody behind: a
                    // caller is either in this batch or starts a new download. answer runs after
                    // the lock is released because it locks the same mutex, which is not
                    // recursive.
                    std::lock_guard lock(self->m_mutex);
                    self->m_dTask.reset(); // a later fetch tries again
                    self->m_downloading = false;
                    waiters.swap(self->m_waiters);
                }
                self->answer(std::move(waiters));
                return;
            }
            self->updateContent(image);
            // Encoding and writing may be slow, so they move to the background queue. The waiters
            // are answered after the attempt to save, whether or not it worked, since the image is
            // already in memory.
            dispatch::global(dispatch::Priority::Background).async([self, image, cache, cachePath, png] {
                std::error_code e;
                // A file already there is kept and not written again.
                if (cache && !fs::exists(cachePath, e)) {
                    auto bytes = png ? ImageCodec::pngData(image) : ImageCodec::jpegData(image, 1.0);
                    std::string why;
                    if (!bytes.empty() && ImageCodec::writeFileAtomically(cachePath.string(), bytes, why))
                        platform::foundation::log::info("Save Successfull " + cachePath.filename().string());
                }
                std::vector<Waiter> waiters;
                {
                    std::lock_guard lock(self->m_mutex);
                    self->m_downloading = false;
                    waiters.swap(self->m_waiters);
                }
                self->answer(std::move(waiters));
            });
        });
    std::lock_guard lock(m_mutex);
    m_dTask = task;
}

} // namespace tintora
