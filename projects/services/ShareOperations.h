#pragma once
// Hands a saved image to the two outside services: the social network's post composer and the
// photo-sharing app. Checks the connection first; a missing app or account ends in a short
// "Failed" alert that closes itself after 2 s (only when it is still the one presented).
// The promotional text goes on the pasteboard only right before a hand-off that will happen.
//
// Main thread only.

#include "projects/services/ShareImageFile.h"

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
class AlertController;
} // namespace platform::ui

namespace tintora {

class ShareOperations {
public:
    static constexpr const char* kTwitterPasteboardText =
        "made with #Tintora iOS app. Follow @Vornik to download this app!";
    static constexpr const char* kInstagramPasteboardText =
        "Follow @vornik to get a chance to be featured on Instagram or even the homepage of the app! "
        "#Tintora";
    static constexpr const char* kTwitterScheme = "twitter://";
    static constexpr const char* kInstagramScheme = "instagram://app";
    static constexpr double kAlertLifetime = 2.0;

    // Sources of a Twitter hand-off: 1 = compose a post with an image.
    static constexpr long kSourceComposeWithImage = 1;

    static ShareOperations& shared();

    void twitter(long source, const platform::graphics::ImagePtr& image,
                 const std::shared_ptr<platform::ui::ViewController>& presenter);
    // `file` is the PNG written for this hand-off (ShareImageFile::create, or the share manager's
    // getMediaShareURL); it is kept until the hand-off has ended, then removed.
    void instagramShare(const std::shared_ptr<ShareImageFile>& file,
                        const std::shared_ptr<platform::ui::ViewController>& presenter);
    // Whether a hand-off could happen now. When not, says what is missing (the connection, the
    // app) exactly as the hand-off would, so a caller asks before it writes anything.
    bool canShareToTwitter(const std::shared_ptr<platform::ui::ViewController>& presenter);
    bool canShareToInstagram(const std::shared_ptr<platform::ui::ViewController>& presenter);
    void showAlertForShareOption(const std::string& message, bool withCancelOption,
                                 const std::shared_ptr<platform::ui::ViewController>& presenter);

private:
    ShareOperations() = default;
    // Shows the kit's composer with the text and the image; with `tagWhenClosed`,
    // "PHOTO_SHARED" follows when it closes, whatever the user did in it.
    void presentComposer(const platform::graphics::ImagePtr& image,
                         const std::shared_ptr<platform::ui::ViewController>& presenter, bool tagWhenClosed);
};

} // namespace tintora
