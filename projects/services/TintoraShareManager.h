#pragma once
// The one way an editor puts a finished image into the user's photo library and offers it to
// the share sheet. A request: access check, storage check, the delegate's indicator, the
// content of the active project (or the image handed over when none is active), the write into
// the "Tintora" album, the result and the "PHOTO_SAVED" event.
//
// Main thread only. The library's answer is moved to the main queue before any state changes,
// and a result goes to the delegate that was registered when the request started, so a screen
// registering later never hears an earlier screen's result.

#include "projects/services/ShareImageFile.h"
#include "projects/services/TintoraShareManagerDelegate.h"

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace tintora {

// The kind of save request.
enum class TNShareType : long { SaveAndShare = 0, SaveOnly = 1 };

class TintoraShareManager {
public:
    using ImagePtr = platform::graphics::ImagePtr;

    static TintoraShareManager& sharedInstance();

    // ---- properties
    bool isSaved() const { return m_isSaved; }
    void setIsSaved(bool saved) { m_isSaved = saved; }
    std::shared_ptr<TintoraShareManagerDelegate> tnShareDelegate() const { return m_delegate.lock(); }
    void setTnShareDelegate(const std::shared_ptr<TintoraShareManagerDelegate>& delegate) {
        m_delegate = delegate;
    }
    std::shared_ptr<platform::ui::ViewController> parentViewController() const { return m_parent.lock(); }
    void setParentViewController(const std::shared_ptr<platform::ui::ViewController>& vc) { m_parent = vc; }
    ImagePtr imageForUnsavedProjectShare() const { return m_unsavedImage; }
    void setImageForUnsavedProjectShare(const ImagePtr& image) { m_unsavedImage = image; }
    TNShareType shareTypeActive() const { return m_shareTypeActive; }
    void setShareTypeActive(TNShareType type) { m_shareTypeActive = type; }
    ImagePtr shareableImage() const { return m_shareableImage; }
    void setShareableImage(const ImagePtr& image) { m_shareableImage = image; }
    const std::string& strEventPlacement() const { return m_strEventPlacement; }
    void setStrEventPlacement(const std::string& placement) { m_strEventPlacement = placement; }

    // ---- requests
    void actionSaveProjectFor(TNShareType type);
    // The post-save screen's save button: "SAVE_CLICKED", placement "SHARE_MENU", fresh read.
    void requestToSaveImageFor(TNShareType type);
    // Opens the share sheet with the saved image (the rectangle anchors it on a pad), or saves
    // first when nothing has been saved.
    void shareToSocialMedia(const platform::graphics::Rect& anchor);
    // After a save a share tap started (type 0): the share sheet; otherwise nothing.
    void checkShareOption(const platform::graphics::Rect& anchor);
    void shareToInstagram();
    void shareToTwitter();
    // The shareable image written as PNG to a private, uniquely named file (removed when the
    // last holder lets go); null when there is nothing to write or the write failed.
    std::shared_ptr<ShareImageFile> getMediaShareURL();
    void askForAuthorizationWithCompletion(std::function<void(bool granted, bool showSettings)> completion);

    // ---- steps of a save
    void startSavingWithImage();
    void saveImage();
    // The active project's image (edited image for selective colour, project image for the
    // others) or the handed-over image; the taken cache or handed image is emptied.
    ImagePtr getSavableContent();
    void saveImageToLibrary(const ImagePtr& image);

    // Forgets everything (a new sandbox in tests; the app never calls it).
    void reset();

private:
    TintoraShareManager() = default;
    std::shared_ptr<TintoraShareManagerDelegate> requestDelegate() const;
    void finishRequest(bool success);
    void saveFirstForShare();

    bool m_isSaved = false;
    std::weak_ptr<TintoraShareManagerDelegate> m_delegate;
    std::weak_ptr<platform::ui::ViewController> m_parent;
    ImagePtr m_unsavedImage;
    TNShareType m_shareTypeActive = TNShareType::SaveAndShare;
    ImagePtr m_shareableImage;
    std::string m_strEventPlacement;
    // The delegate of the request in flight and its number; a later request makes an earlier
    // library answer stale.
    std::weak_ptr<TintoraShareManagerDelegate> m_requestDelegate;
    std::uint64_t m_requestNumber = 0;
};

} // namespace tintora
