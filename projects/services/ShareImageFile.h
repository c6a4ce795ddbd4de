#pragma once
// A rendered image handed to another app (share sheet, photo-sharing app) as a file: a
// PNG with a unique name in the app's private tmp folder, readable by its owner only,
// and deleted when the last holder lets go — so no user image stays behind in a fixed,
// shared file that the next hand-off would race for.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class ShareImageFile {
public:
    // nullptr (with `error`) when the image cannot be encoded or written.
    static std::shared_ptr<ShareImageFile> create(const platform::graphics::ImagePtr& image,
                                                  std::string* error = nullptr);
    ~ShareImageFile();
    ShareImageFile(const ShareImageFile&) = delete;
    ShareImageFile& operator=(const ShareImageFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    explicit ShareImageFile(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

} // namespace tintora
