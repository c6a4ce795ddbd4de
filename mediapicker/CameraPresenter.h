#pragma once
// Takes a new photo or video for the picker: checks camera permission (asking when
// undecided), explains how to allow it when refused, and presents the camera for the
// requested media kinds. This machine has no camera: where the camera would open, an
// alert says so and the caller's callback is never called.

#include "platform/graphics/Image.h"
#include "platform/photos/Asset.h"
#include "platform/ui/ViewController.h"

#include <filesystem>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mediapicker {

// What a capture hands back: its media type (kImageType or kMovieType), the captured
// image or the recorded movie's file, and for the app's own filter camera the asset it
// already saved.
struct CameraCapture {
    std::string mediaType;
    platform::graphics::ImagePtr originalImage;
    std::filesystem::path mediaURL;
    bool captureUsingCustomFilterCamera = false;
    platform::photos::AssetPtr asset;
};

class CameraPresenter {
public:
    using CaptureInfo = std::function<void(const CameraCapture& info)>;
    static constexpr const char* kMovieType = "public.movie";
    static constexpr const char* kImageType = "public.image";
    // The app's page in the system settings.
    static constexpr const char* kOpenSettingsURLString = "app-settings:";

    static CameraPresenter& sharedInstance();

    std::shared_ptr<platform::ui::ViewController> presentingViewController;
    CaptureInfo captureInfo;
    std::int64_t mediaType = 0;

    void presentCameraOn(const std::shared_ptr<platform::ui::ViewController>& presenting, CaptureInfo capture,
                         std::int64_t type);
    void presentCamera();
    void showAlert();
    void showCamera() { presentDefaultCamera(); }
    void presentDefaultCamera();
    // The camera's media types for `mediaType`: 0 movie and image, 1 image, 2 movie.
    std::vector<std::string> setMediaType() const;
    // A finished capture: calls the callback with the result unchanged.
    void imagePickerControllerDidFinishPickingMediaWithInfo(const CameraCapture& info);
    void imagePickerControllerDidCancel() {}

private:
    CameraPresenter() = default;
};

} // namespace mediapicker
