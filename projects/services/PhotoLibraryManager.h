#pragma once
// The thin writer into the app's album "Tintora" of the user's photo library: finds the album
// (creating it on first use) and adds the image to it in one change block. The completion gets
// no error on success and the library's error otherwise; it runs on the library's change queue.
// The writer need not outlive the request.
//
// A picture goes into the album once per change: asked again for the same pixels while the
// copy it wrote this run is still in the library, the writer answers success at once and
// writes nothing, so saving or sharing an unchanged picture again adds no duplicate.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace tintora {

class PhotoLibraryManager {
public:
    static constexpr const char* kAlbumName = "Tintora";
    // The user-defaults integer that counts the pictures the writer added to the album.
    static constexpr const char* kNumberOfSavedImage = "NUMBER_OF_SAVED_IMAGE";

    // The library's error (its domain, code and message), or ours when there was nothing to save.
    using SaveError = platform::foundation::Error;
    using Completion = std::function<void(std::optional<SaveError> error)>;

    PhotoLibraryManager() { initialize(); }

    void saveContentToPhotoLibrary(const platform::graphics::ImagePtr& image, Completion completion);

private:
    void initialize() {}
};

} // namespace tintora
