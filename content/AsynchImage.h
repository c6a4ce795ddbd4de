#pragma once
// A loader that stands for one image named by a link. This form serves local files: the
// file is read on a background queue and the completion runs on the main queue; the
// loaded image is kept, so later fetches answer at once. Web links and the disk cache
// come with the content catalogue.

#include "platform/graphics/Image.h"
#include "vrnkit/VRObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tintora {

class AsynchImage : public vrnkit::VRObject {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    using Completion = std::function<void(const ImagePtr&)>;

    static std::shared_ptr<AsynchImage> initWithLink(const std::string& link);

    std::string imageLink;
    ImagePtr contentImage() const;
    void updateContent(const ImagePtr& image);

    // With an image present the completion runs at once, before this returns; otherwise the
    // link is loaded and the completion runs on the main queue (with nothing when the link
    // cannot be read).
    void fetch(Completion completion);

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "AsynchImage"; }

private:
    mutable std::mutex m_mutex;
    ImagePtr m_contentImage;
};

} // namespace tintora
