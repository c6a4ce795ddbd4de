#pragma once
// A loader that stands for one image named by a link: a local file (only for links the
// app made itself, initWithLink) or an https URL. It loads off the main thread, keeps the
// loaded image for later requests, answers every caller that waits for the same load, can
// scale and crop to a size (aspect fill), and, when asked, keeps downloaded images in the
// Caches folder under "%ld.%@": the first 8 bytes of the link's SHA-256 as a signed
// decimal, and the link's extension (PNG content for "png" in any case, else JPEG).

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "vrnkit/VRObject.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::foundation::dispatch {
class Queue;
}
namespace platform::net {
class WebImageOperation;
}

namespace tintora {

class AsynchImage : public vrnkit::VRObject {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    using Completion = std::function<void(const ImagePtr&)>;
    using URLCompletion = std::function<void(const ImagePtr&, const std::string& url)>;

    // A loader for a link the app made (a project's thumbnail path, a URL it chose): it
    // may read a local file. Loaders built from remote records (initWithInfo) read web
    // links only.
    static std::shared_ptr<AsynchImage> initWithLink(const std::string& link);

    std::string imageLink;
    const std::string& getImageLink() const { return imageLink; }
    void setImageLink(const std::string& link) { imageLink = link; }
    ImagePtr contentImage() const;
    void updateContent(const ImagePtr& image);

    // With an image present the completion runs at once, before this returns; otherwise
    // the link is loaded and the completion runs on the main queue (with nothing when the
    // link cannot be read).
    void fetch(Completion completion);
    // The image scaled and cropped to `size`, on the main queue.
    void fetchWithSize(platform::graphics::Size size, Completion completion);
    // Through the shared image library (retrying URLs that failed before); the completion
    // gets the image (null on failure) and the URL, on the main queue. `contentImage` is
    // not touched.
    void fetchInQueue(URLCompletion completion);
    // The load itself; `queue` null means the main queue; `cache` reads and writes the
    // disk cache file.
    void asynchFetchOnQueue(platform::foundation::dispatch::Queue* queue, bool cache, Completion completion);

    static std::filesystem::path getImagePath(const std::string& name);
    static std::string getUniqueName(const std::string& link);
    static ImagePtr imageByScalingAndCropping(platform::graphics::Size size, const ImagePtr& source);

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "AsynchImage"; }

private:
    struct Waiter {
        platform::foundation::dispatch::Queue* queue;
        Completion completion;
    };
    std::string localFilePath() const;
    void answer(std::vector<Waiter> waiters);

    mutable std::mutex m_mutex;
    ImagePtr m_contentImage;
    bool m_localAllowed = false;
    std::shared_ptr<platform::net::WebImageOperation> m_dTask;
    bool m_downloading = false;
    std::vector<Waiter> m_waiters;
};

} // namespace tintora
