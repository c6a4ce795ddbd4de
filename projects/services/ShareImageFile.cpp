/*
 * Encodes an image as PNG, writes it to the sandbox's tmp folder under a fresh UUID name and wraps
 * the path in a shared owner whose destructor deletes the file. Until that owner exists, each
 * failure returns null.
 */
#include "projects/services/ShareImageFile.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"

#include <filesystem>

namespace tintora {

namespace fs = std::filesystem;

std::shared_ptr<ShareImageFile> ShareImageFile::create(const platform::graphics::ImagePtr& image,
                                                       std::string* error) {
    if (!image) {
        if (error) *error = "no image";
        return nullptr;
    }
    auto data = platform::graphics::ImageCodec::pngData(image);
    if (data.empty()) {
        if (error) *error = "the image could not be encoded";
        return nullptr;
    }
    fs::path path =
        platform::foundation::Sandbox::tmp() / ("share-" + platform::foundation::UUID::uuidString() + ".png");
    if (!platform::foundation::Sandbox::writeFileAtomically(path, data, error)) return nullptr;
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    // The constructor is private, out of reach of `std::make_shared`, hence the plain `new`.
    return std::shared_ptr<ShareImageFile>(new ShareImageFile(path.string()));
}

ShareImageFile::~ShareImageFile() {
    std::error_code ec;
    // With an error code, a file already gone or not removable cannot throw out of the destructor.
    fs::remove(m_path, ec);
}

} // namespace tintora
