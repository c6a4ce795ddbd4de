#include "content/AsynchImage.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"

#include <filesystem>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;

std::shared_ptr<AsynchImage> AsynchImage::initWithLink(const std::string& link) {
    return VRObject::initWithInfo<AsynchImage>({{"imageLink", link}});
}

const AsynchImage::PropertyTable& AsynchImage::propertyTable() const {
    static const PropertyTable t = {bind("imageLink", &AsynchImage::imageLink)};
    return t;
}

AsynchImage::ImagePtr AsynchImage::contentImage() const {
    std::lock_guard lock(m_mutex);
    return m_contentImage;
}

void AsynchImage::updateContent(const ImagePtr& image) {
    std::lock_guard lock(m_mutex);
    m_contentImage = image;
}

void AsynchImage::fetch(Completion completion) {
    if (auto image = contentImage()) {
        if (completion) completion(image);
        return;
    }
    std::error_code ec;
    if (imageLink.empty() || !std::filesystem::is_regular_file(imageLink, ec)) {
        // Only local files are served here; the caller keeps whatever it shows.
        platform::foundation::log::debug("AsynchImage: no readable file for the link");
        dispatch::main().async([completion] {
            if (completion) completion(nullptr);
        });
        return;
    }
    auto self = std::static_pointer_cast<AsynchImage>(shared_from_this());
    const std::string path = imageLink;
    dispatch::global(dispatch::Priority::Background).async([self, path, completion] {
        auto decoded = platform::graphics::ImageCodec::decodeFile(path);
        if (decoded.image) self->updateContent(decoded.image);
        auto image = self->contentImage();
        dispatch::main().async([completion, image] {
            if (completion) completion(image);
        });
    });
}

} // namespace tintora
