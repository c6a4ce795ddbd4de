#pragma once
// A photo file handed to the app from outside (a file:// URL: the desktop's file manager
// through the desktop entry, or the command line), waiting for the home screen to open it in
// the selective-colour editor as if it had been picked from the library. The deep-link router
// files it; the home screen takes it when it is on top (at once, or when it is next on top).
// Only this header spells the notification's name.

#include "platform/foundation/NotificationCenter.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tintora {

class PhotoFileRequest {
public:
    static constexpr const char* kNotification = "PhotoFileRequested";

    // Files the photo of a file:// URL (the last one wins) and announces it; false, filing
    // nothing, when the URL is not a file URL of an absolute path. Whether the file is a photo
    // is found as it is prepared (MediaPickerPresenter::preparePhotoFile): a file that is none,
    // or cannot be read, opens nothing and is named to the user with the reason.
    static bool fileURL(const std::string& url);
    // The waiting photo, now taken; nullopt when none waits.
    static std::optional<std::filesystem::path> take();
    static bool isWaiting();

    [[nodiscard]] static platform::foundation::ObserverToken observe(std::function<void()> handler);
};

} // namespace tintora
