#pragma once
// Turns what the camera handed back into a picked item: a capture from the app's own
// filter camera is already in the library; any other photo or video is saved to the
// library first and picked as the asset the library made. The screen adds the item
// like every other pick (`Hooks::picked`); a video the library refused (too short) is
// reported through `Hooks::videoRefused`.

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/Media.h"
#include "platform/photos/PhotosTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace mediapicker {

class PickerCameraImport {
public:
    struct Hooks {
        // Whether the screen can still take the item (it is alive and has its library).
        std::function<bool()> ready;
        // The screen's video fetch options, when it has them.
        std::function<std::optional<platform::photos::FetchOptions>()> videoFetchOptions;
        // The item to pick; `fromFilterCamera` tells the two finishing rules apart.
        std::function<void(const MediaPtr&, const std::string& identifier, bool fromFilterCamera)> picked;
        // After a filter-camera pick: the screen shows its first album again.
        std::function<void()> showFirstAlbum;
        std::function<void()> videoRefused;
    };

    static void importCapture(const CameraCapture& capture, const Hooks& hooks);
};

} // namespace mediapicker
