#pragma once
// Presents the platform's photo picker (or the camera) for the app's own tools, turns each
// chosen item into a `PickerMedia` — images upright with their longer side `imageResizeSize`
// pixels, videos as assets — and hands the list to the delegate on the main thread.
//
// While the picker closes and its items are read, the presenting screen ignores touches;
// touches are always switched back on before the delegate hears the result. A single photo's
// picture is read while the picker closes; the delegate hears of it once the picker is gone.

#include "platform/foundation/Eventual.h"
#include "platform/graphics/ImageFile.h"
#include "platform/photos/screens/PhotoPickerViewController.h"
#include "platform/photos/screens/PhotoPickerViewControllerDelegate.h"
#include "platform/ui/ViewController.h"
#include "routing/MediaPickerDelegate.h"
#include "routing/PickerMediaType.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class MediaPickerPresenter : public platform::photos::PhotoPickerViewControllerDelegate,
                             public std::enable_shared_from_this<MediaPickerPresenter> {
public:
    static constexpr double kDefaultImageResizeSize = 2048;
    static constexpr const char* kUnreadableTitle = "The selected image could not be opened.";
    static constexpr const char* kUnreadableMessage =
        "It may be damaged or use a file format that Tintora doesn\u2019t recognise.";
    // The same alert's message for a photo whose file is past the most a photo may take
    // (platform::graphics::ImageFile::kMaxBytes).
    static constexpr const char* kTooLargeMessage =
        "Its file is larger than 256 MB, the most Tintora opens for a photo.";
    // A photo longer one way than this many times the other is refused as unusable, as an
    // unreadable one is. Opened (its longer side 2048 pixels), it would be a strip under 21
    // pixels thick: fitted on a phone's screen under 4 points, and at the editors' deepest
    // zoom (15 times the fit) no thicker than a fingertip. Far past it, at 2048:1, it no
    // longer even keeps its shape (30000 x 2 would open as a 2048 x 1 line nobody can see).
    static constexpr double kMaxPickedAspectRatio = 100;
    // A photo whose full decode would pass this ceiling is decoded reduced instead.
    static constexpr std::int64_t kMaxPickedPixels = 100'000'000;
    static constexpr const char* kNoCameraTitle = "No Camera";
    static constexpr const char* kNoCameraMessage = "This device has no camera.";

    // The first presenter of a run also empties the picked-video folder.
    static std::shared_ptr<MediaPickerPresenter> create();
    MediaPickerPresenter();

    std::weak_ptr<MediaPickerDelegate> delegate;
    long selectionLimit = 1;
    PickerMediaType mediaFilter = PickerMediaType::imageAndVideo;
    double imageResizeSize = kDefaultImageResizeSize;
    bool shouldFetchPhotoLibraryAsset = false;
    std::weak_ptr<platform::ui::ViewController> presentingViewCtrl;

    // Presents the picker on `vc`, or on the top screen when null. Without any screen
    // nothing is shown and the delegate hears nothing.
    void presentPickerOn(const platform::ui::ViewControllerPtr& vc);
    // This machine has no camera: the delegate gets an empty list and the user a
    // "No Camera" alert.
    void presentCameraOn(const platform::ui::ViewControllerPtr& vc, int defaultCaptureMode);

    // The picker in flight (tests drive it).
    std::shared_ptr<platform::photos::PhotoPickerViewController> picker() const { return m_picker; }

    // PhotoPickerViewControllerDelegate
    void pickerDidFinishPicking(platform::photos::PhotoPickerViewController* picker,
                                const std::vector<platform::photos::PickerResult>& results) override;

    // The picked image scaled so its longer side is `size` pixels (the shorter at least 1),
    // upright, at scale 1, transparent areas composited over white; nullptr when it cannot
    // be drawn (no width or height) or is too thin to use (see kMaxPickedAspectRatio).
    // `photoSize`, the photo's own upright pixel size when known, is what its thinness is
    // judged on: a picture decoded reduced has its shorter side rounded.
    static platform::graphics::ImagePtr scaledImage(const platform::graphics::ImagePtr& image, double size,
                                                    platform::graphics::Size photoSize = {});
    // The image with its transparent areas composited over white (opaque images as they are).
    static platform::graphics::ImagePtr flattenedOverWhite(const platform::graphics::ImagePtr& image);
    static bool exceedsMemoryCeiling(std::int64_t pixelWidth, std::int64_t pixelHeight);
    // Whether a picture of that size is longer one way than kMaxPickedAspectRatio times the
    // other (give or take half a pixel).
    static bool tooThinToUse(double width, double height);
    // Whether a picked photo of that size is decoded reduced (larger than `side`, the size
    // it is used at, or past the memory ceiling) rather than decoded whole and then scaled.
    static bool decodesReduced(std::int64_t pixelWidth, std::int64_t pixelHeight, double side);

    // A photo file handed to the app from outside the library (no asset of it), prepared as a
    // picked photo is: off the main thread, decoded reduced when larger than `side`, upright,
    // its longer side `side` pixels, transparent areas over white. `done` hears it on the main
    // thread: the picture, or nullptr and why it cannot be read. A file that cannot be tried
    // at all (missing, unreadable, no photo: `fileUnusable`) is not the picker's case: the
    // user is told which file and why (kFileUnusableTitle); one that fails to decode is told
    // as a picked photo that fails is (kUnreadableTitle).
    struct PreparedPhotoFile {
        platform::graphics::ImagePtr image;
        std::string error;
        bool fileUnusable = false;
    };
    static constexpr const char* kFileUnusableTitle = "The photo could not be opened.";
    // "“PATH”: WHY."
    static std::string fileUnusableMessage(const std::filesystem::path& file, const std::string& why);
    using PreparedPhoto = std::function<void(const PreparedPhotoFile&)>;
    static void preparePhotoFile(const std::filesystem::path& file, double side, PreparedPhoto done);
    // The same, on the calling thread.
    static platform::graphics::ImagePtr preparedPhotoFile(const std::filesystem::path& file, double side,
                                                          std::string* error);
    // The same of a file already opened (and checked): that very file is read.
    static platform::graphics::ImagePtr preparedPhotoFile(const platform::graphics::ImageFile& file,
                                                          double side, std::string* error);
    // Called on the worker between a handed file's check and its reading (tests change what
    // the name stands for there); empty for none.
    static void setPhotoFileCheckedHookForTesting(std::function<void(const std::filesystem::path&)> hook);

    // The top screen: the key window's root, then what it presents, as long as it presents.
    static platform::ui::ViewControllerPtr topViewController();

    // Forgets that a presenter was made in this run (tests relaunching the app).
    static void resetRunForTesting();

private:
    // The picture of a single picked photo, asked for as soon as it is picked so it is read
    // while the picker closes; main thread only.
    using EarlyPicture = platform::foundation::Eventual<platform::graphics::ImagePtr>;
    // Starts reading the picture of a single picked photo (not the kept one: it needs no
    // reading); nothing for anything else.
    std::shared_ptr<EarlyPicture> startReading(const std::vector<platform::photos::PickerResult>& results);
    // Reads the picked photo's picture: reduced when that is how it is used, else whole.
    void readPicture(const platform::photos::PickerResult& result,
                     std::function<void(platform::graphics::ImagePtr)> done) const;
    void finishSingle(const std::vector<platform::photos::PickerResult>& results,
                      const std::shared_ptr<EarlyPicture>& early);
    void finishMultiple(const std::vector<platform::photos::PickerResult>& results);
    void deliver(const std::vector<PickerMediaPtr>& media);
    void setInteraction(bool enabled);
    // `tooLarge`: the photo's file is past the most a photo may take.
    void showUnreadableAlert(bool tooLarge = false);
    void showAlert(const char* title, const char* message);

    std::shared_ptr<platform::photos::PhotoPickerViewController> m_picker;
};

} // namespace tintora
