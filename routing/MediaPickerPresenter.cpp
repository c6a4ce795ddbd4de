/*
 * Presents the photo picker, turns what was picked into `PickerMedia` and hands it to the
 * delegate. A pick arrives in `pickerDidFinishPicking`, which turns touches off on the presenting
 * screen, may begin reading a lone photo while the picker closes, and then goes on to
 * `finishSingle` or `finishMultiple`; both turn touches on again before they deliver. The last
 * lone photo is kept in file-wide state, so picking it again needs no decode. Callbacks hold the
 * presenter weakly, so answers that outlive it are dropped. `preparePhotoFile` takes a plain file
 * through the same decoding choice and scaling, away from the main thread.
 */
#include "routing/MediaPickerPresenter.h"

#include "device/DDManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ShownPath.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/photos/AssetProbe.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace tintora {

namespace ui = platform::ui;
namespace photos = platform::photos;
namespace fnd = platform::foundation;
namespace gfx = platform::graphics;

namespace {
// Set at start-up; cleared by the first presenter of a run, which empties "PickedVideo".
bool g_purgePickedVideos = true;

// The last photo picked alone, as it was handed on: picked again (the same file, at the same
// size), it is handed on again without decoding the file a second time. One photo at most,
// as many as the single-item picker shows picked. Main thread only.
struct LastPick {
    std::string key;
    gfx::ImagePtr image;
};
LastPick& lastPick() {
    static LastPick pick;
    return pick;
}

// The photo's own upright size, when its file said it (else 0 x 0).
gfx::Size photoSizeOf(const photos::Asset& asset) {
    if (asset.pixelWidth() <= 0 || asset.pixelHeight() <= 0) return {};
    return {static_cast<double>(asset.pixelWidth()), static_cast<double>(asset.pixelHeight())};
}
gfx::Size photoSizeOf(const photos::AssetPtr& asset) {
    return asset ? photoSizeOf(*asset) : gfx::Size{};
}

// A photo of that own (not reduced) upright size is longer one way than the ratio allows.
bool photoTooThin(gfx::Size photo) {
    // Multiplying the shorter side avoids dividing by a side that may be zero. The size is exact
    // here, so there is no half-pixel allowance as in `tooThinToUse`.
    return std::max(photo.width, photo.height) >
           MediaPickerPresenter::kMaxPickedAspectRatio * std::min(photo.width, photo.height);
}

// Decides only which message the unreadable alert shows; it refuses no file.
bool fileTooLarge(const photos::AssetPtr& asset) {
    return asset && asset->properties().fileSize > gfx::ImageFile::kMaxBytes;
}

std::function<void(const std::filesystem::path&)>& photoFileCheckedHook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// The target side belongs to the key as well, so a photo kept at side 1000 never answers a pick
// that wants side 2000.
std::string pickKey(const photos::Asset& asset, double side) {
    // The file's date and size are part of it: a replaced file is decoded afresh.
    return asset.localIdentifier() + "|" + std::to_string(asset.modificationDate().secondsSince1970) + "|" +
           std::to_string(asset.properties().fileSize) + "|" + std::to_string(side);
}
} // namespace

std::shared_ptr<MediaPickerPresenter> MediaPickerPresenter::create() {
    return std::make_shared<MediaPickerPresenter>();
}

MediaPickerPresenter::MediaPickerPresenter() {
    if (g_purgePickedVideos) {
        // Cleared before the folder is removed, so later presenters of the same run leave the
        // videos picked meanwhile alone.
        g_purgePickedVideos = false;
        DDManager::removeItem(DDManager::directoryURL(PickerMedia::kPickedVideoFolder));
    }
}

void MediaPickerPresenter::resetRunForTesting() {
    g_purgePickedVideos = true;
    lastPick() = {};
}

// Starts from the key window, or the first non-null window when there is none, and returns null
// when there is no window at all.
ui::ViewControllerPtr MediaPickerPresenter::topViewController() {
    auto& app = ui::Application::shared();
    ui::Window* key = app.keyWindow();
    if (!key) {
        for (auto* w : app.windows())
            if (w) {
                key = w;
                break;
            }
    }
    if (!key) return nullptr;
    auto top = key->rootViewController();
    // Follows the chain to its end, so the screen returned has nothing presented over it.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void MediaPickerPresenter::presentPickerOn(const ui::ViewControllerPtr& vc) {
    photos::PhotoPickerConfiguration config;
    // A media filter without a picker counterpart shows everything.
    config.filter = pickerFilter(mediaFilter).value_or(photos::PickerFilter::Any);
    config.selectionLimit = static_cast<int>(selectionLimit);
    auto picker = photos::PhotoPickerViewController::create(config);
    // `shared_from_this` needs a presenter owned by a shared_ptr, as `create` makes it. The picker
    // refers to it weakly, so the caller has to keep the presenter alive until the result arrives.
    picker->delegate = std::weak_ptr<photos::PhotoPickerViewControllerDelegate>(shared_from_this());
    picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;

    auto presenting = vc ? vc : topViewController();
    // Remembered weakly; touch blocking and alerts reach the screen through it later.
    presentingViewCtrl = presenting;
    // Without a screen nothing is shown and the delegate hears nothing.
    if (!presenting) return;
    m_picker = picker;
    presenting->presentViewController(picker, true);
}

void MediaPickerPresenter::presentCameraOn(const ui::ViewControllerPtr& vc, int defaultCaptureMode) {
    (void)defaultCaptureMode;
    auto presenting = vc ? vc : topViewController();
    presentingViewCtrl = presenting;
    fnd::log::warning("MediaPickerPresenter: no camera");
    // Delivered before the screen is checked, so the delegate gets its empty result even when no
    // alert can be shown.
    deliver({});
    if (!presenting) return;
    auto alert =
        ui::AlertController::create(kNoCameraTitle, kNoCameraMessage, ui::AlertControllerStyle::Alert);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default));
    presenting->presentViewController(alert, true);
}

void MediaPickerPresenter::setInteraction(bool enabled) {
    if (auto vc = presentingViewCtrl.lock())
        if (auto v = vc->viewIfLoaded()) v->userInteractionEnabled = enabled;
}

void MediaPickerPresenter::deliver(const std::vector<PickerMediaPtr>& media) {
    if (auto d = delegate.lock()) d->didFinishPickingWithMedia(media);
}

void MediaPickerPresenter::showUnreadableAlert(bool tooLarge) {
    showAlert(kUnreadableTitle, tooLarge ? kTooLargeMessage : kUnreadableMessage);
}

void MediaPickerPresenter::showAlert(const char* title, const char* message) {
    auto vc = presentingViewCtrl.lock();
    if (!vc) return;
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    alert->overrideUserInterfaceStyle = ui::UserInterfaceStyle::Dark;
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default));
    vc->presentViewController(alert, true);
}

void MediaPickerPresenter::pickerDidFinishPicking(photos::PhotoPickerViewController* picker,
                                                  const std::vector<photos::PickerResult>& results) {
    // Must be undone on every way out: each ending of the single and the multiple pick turns
    // touches on again before it delivers.
    setInteraction(false);
    std::weak_ptr<MediaPickerPresenter> weakSelf = shared_from_this();
    // Started before the dismissal, so the reading overlaps with the closing of the picker.
    auto early = startReading(results);
    // Holds copies of the results, as it runs when the dismissal ends and the caller's vector may
    // be gone by then.
    auto finish = [weakSelf, results, early] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->m_picker.reset();
        // Sent after a cancelled pick as well, so the delegate must not count on items following.
        if (auto d = self->delegate.lock()) d->startProcessingMedia();
        if (self->selectionLimit == 1)
            self->finishSingle(results, early);
        else
            self->finishMultiple(results);
    };
    if (!picker) {
        finish();
        return;
    }
    // Detached first, so the picker cannot report a second outcome while it closes.
    picker->delegate.reset();
    picker->dismissViewController(true, finish);
}

// Begins reading a lone photo and returns the holder its picture will arrive in. Null means
// nothing is being read ahead: several items are allowed, nothing or no photo was picked, or the
// kept photo already answers the pick.
std::shared_ptr<MediaPickerPresenter::EarlyPicture>
MediaPickerPresenter::startReading(const std::vector<photos::PickerResult>& results) {
    if (selectionLimit != 1 || results.empty() || results.front().mediaType() != photos::MediaType::Image)
        return nullptr;
    const auto& asset = results.front().asset();
    std::weak_ptr<MediaPickerPresenter> weakSelf = shared_from_this();
    if (asset && lastPick().image && lastPick().key == pickKey(*asset, imageResizeSize)) {
        // The kept photo needs no reading: it is known now.
        if (auto d = delegate.lock()) d->pickedPhotoAhead(lastPick().image);
        return nullptr;
    }
    auto early = std::make_shared<EarlyPicture>();
    // Copied along with the photo's size, because the answer may come after the settings have
    // changed or the presenter is gone.
    const double size = imageResizeSize;
    const gfx::Size photoSize = photoSizeOf(asset);
    readPicture(results.front(), [early, weakSelf, size, photoSize](gfx::ImagePtr image) {
        // Scaled as it is handed on, so what the delegate hears of now is that very photo.
        auto scaled = image ? scaledImage(image, size, photoSize) : nullptr;
        // The delegate hears ahead only of a picture that can be used; a failure is left to
        // `finishSingle`.
        if (auto self = weakSelf.lock(); self && scaled)
            if (auto d = self->delegate.lock()) d->pickedPhotoAhead(scaled);
        // Set even when null, so a waiting `finishSingle` gets its answer and can report the
        // failure. It comes last because it gives the picture away, and so the early notice
        // precedes the delivery.
        early->set(std::move(scaled));
    });
    return early;
}

// Passes `done` the decoded but not yet scaled picture, or null when it could not be read. Callers
// still run `scaledImage` on it, since the reduced decode only comes near the final size.
void MediaPickerPresenter::readPicture(const photos::PickerResult& result,
                                       std::function<void(gfx::ImagePtr)> done) const {
    const auto& asset = result.asset();
    if (asset && decodesReduced(asset->pixelWidth(), asset->pixelHeight(), imageResizeSize)) {
        // Decoded reduced, straight to about the size it is used at (a JPEG at a reduced
        // scale of its own): the full picture, slow to decode and then to scale, and for
        // the largest more memory than a photo may take, never exists.
        photos::ImageRequestOptions options;
        options.deliveryMode = photos::ImageRequestDeliveryMode::HighQualityFormat;
        options.networkAccessAllowed = true;
        const double side = imageResizeSize;
        photos::ImageManager::defaultManager().requestImageForAsset(
            asset, {side, side}, photos::ContentMode::AspectFit, options,
            [done](gfx::ImagePtr image, const photos::ImageRequestInfo& info) {
                // A degraded answer is a preview that comes before the real one; passing it on
                // would finish the pick with the wrong picture.
                if (!info.degraded) done(image);
            });
    } else {
        // Taken when the photo is small enough already or its asset is unknown. The error is
        // dropped: a null image is all the callers look at.
        result.loadImage([done](gfx::ImagePtr image, std::optional<photos::PhotosError>) { done(image); });
    }
}

void MediaPickerPresenter::finishSingle(const std::vector<photos::PickerResult>& results,
                                        const std::shared_ptr<EarlyPicture>& early) {
    std::weak_ptr<MediaPickerPresenter> weakSelf = shared_from_this();
    if (results.empty()) {
        // Cancelled: the presenting screen takes touches again, then an empty result.
        fnd::dispatch::main().async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->setInteraction(true);
                self->deliver({});
            }
        });
        return;
    }
    const auto& result = results.front();
    if (result.mediaType() == photos::MediaType::Image) {
        const auto& asset = result.asset();
        // Stays empty without an asset; such a photo is neither looked up nor kept.
        const std::string key = asset ? pickKey(*asset, imageResizeSize) : std::string();
        const bool tooLarge = fileTooLarge(asset);
        // `scaled`: the picture scaled to the size it is handed on at.
        auto handOver = [weakSelf, key, tooLarge](gfx::ImagePtr scaled) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->setInteraction(true);
            if (!scaled) {
                // The empty result goes out before the alert, so the delegate has its answer while
                // the user still reads the message.
                self->deliver({});
                self->showUnreadableAlert(tooLarge);
                return;
            }
            // Kept only on success, so a photo that failed is read again when it is picked again.
            if (!key.empty()) lastPick() = {key, scaled};
            self->deliver({PickerMedia::initWithImage(scaled)});
        };
        // Checked before the early picture, and with a key made afresh, since the file or the
        // wanted size may have changed while the picker closed.
        if (!key.empty() && lastPick().key == key && lastPick().image) {
            // Handed on as a decode's answer would be, on a later turn of the main queue; it
            // is already scaled, upright and flattened.
            auto kept = lastPick().image;
            fnd::dispatch::main().async([weakSelf, kept] {
                auto self = weakSelf.lock();
                if (!self) return;
                self->setInteraction(true);
                self->deliver({PickerMedia::initWithImage(kept)});
            });
        } else if (early && early->ready()) {
            // Read while the picker closed: handed on, as a read's answer is, on a later turn.
            fnd::dispatch::main().async([handOver, image = early->value()] { handOver(image); });
        } else if (early) {
            // The picture is still being read; the hand-over runs when the holder is filled.
            early->whenReady(handOver);
        } else {
            // Reached, for example, when the early read was skipped for the kept photo but the key
            // no longer matches it. The photo is then read from the start.
            const double size = imageResizeSize;
            const gfx::Size photoSize = photoSizeOf(asset);
            readPicture(result, [handOver, size, photoSize](gfx::ImagePtr image) {
                handOver(image ? scaledImage(image, size, photoSize) : nullptr);
            });
        }
    } else if (result.mediaType() == photos::MediaType::Video) {
        result.loadVideoFile(
            [weakSelf](std::optional<std::filesystem::path> file, std::optional<photos::PhotosError>) {
                auto self = weakSelf.lock();
                if (!self) return;
                self->setInteraction(true);
                if (!file) {
                    self->deliver({});
                    self->showUnreadableAlert();
                    return;
                }
                // The picker's own file is used in place, without a copy.
                self->deliver({PickerMedia::initWithVideo(platform::media::Asset::create(file->string()))});
            });
    } else {
        // Neither photo nor video: an empty result on a later turn, without an alert.
        fnd::dispatch::main().async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->setInteraction(true);
                self->deliver({});
            }
        });
    }
}

namespace {
// Collects the items of a multi-item pick; the batch completes when every result ended its
// step, exactly once each.
struct Batch {
    // Guards the items and the count, as answers may arrive on different threads.
    std::mutex mutex;
    std::vector<PickerMediaPtr> items;
    // Has to hold the full number of results before the first step ends, or the batch would
    // complete early.
    std::size_t remaining = 0;
    std::function<void(std::vector<PickerMediaPtr>)> onComplete;

    // Must come before the same result's `endStep`, or the last item could miss the batch. Items
    // stand in the order they were added, which need not be the order they were picked in.
    void add(PickerMediaPtr item) {
        if (!item) return;
        std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }
    void endStep() {
        std::vector<PickerMediaPtr> done;
        {
            std::lock_guard lock(mutex);
            // With three results the first two calls return here and the third brings the count to
            // 0 and goes on. The test for zero keeps a surplus call from wrapping the unsigned
            // count.
            if (remaining == 0 || --remaining > 0) return;
            done = items;
        }
        auto complete = onComplete;
        // Posted after the lock is released, so the completion runs on the main queue and never
        // under the mutex.
        fnd::dispatch::main().async([complete, done] { complete(done); });
    }
};
} // namespace

void MediaPickerPresenter::finishMultiple(const std::vector<photos::PickerResult>& results) {
    std::weak_ptr<MediaPickerPresenter> weakSelf = shared_from_this();
    auto batch = std::make_shared<Batch>();
    batch->remaining = results.size();
    batch->onComplete = [weakSelf](std::vector<PickerMediaPtr> items) {
        if (auto self = weakSelf.lock()) {
            self->setInteraction(true);
            self->deliver(items);
        }
    };
    if (results.empty()) {
        // `endStep` ignores calls at a count of zero, so an empty pick poses as one step and
        // completes by the usual path.
        batch->remaining = 1;
        batch->endStep();
        return;
    }
    const double size = imageResizeSize;
    for (const auto& result : results) {
        std::string identifier = result.assetIdentifier();
        if (shouldFetchPhotoLibraryAsset) {
            auto asset = result.asset();
            // A library item needs both its asset and its identifier; without them it is left out,
            // but its step still has to end or the batch would never complete.
            if (!asset || identifier.empty()) {
                batch->endStep();
                continue;
            }
            if (asset->mediaType() == photos::MediaType::Image) {
                photos::ImageRequestOptions options;
                options.deliveryMode = photos::ImageRequestDeliveryMode::HighQualityFormat;
                // One flag for each photo: should the final answer come twice, the item is added
                // and its step ended only once.
                auto ended = std::make_shared<std::once_flag>();
                // These pictures are fitted by the image manager and do not pass through
                // `scaledImage`.
                photos::ImageManager::defaultManager().requestImageForAsset(
                    asset, {size, size}, photos::ContentMode::AspectFit, options,
                    [batch, identifier, ended](gfx::ImagePtr image, const photos::ImageRequestInfo& info) {
                        if (info.degraded) return;
                        std::call_once(*ended, [&] {
                            if (image) batch->add(PickerMedia::initWithImage(image, identifier));
                            batch->endStep();
                        });
                    });
            } else if (asset->mediaType() == photos::MediaType::Video) {
                photos::VideoRequestOptions options;
                options.deliveryMode = photos::VideoRequestDeliveryMode::HighQualityFormat;
                options.networkAccessAllowed = true;
                photos::ImageManager::defaultManager().requestAVAssetForVideo(
                    asset, options,
                    [batch, identifier](std::shared_ptr<platform::media::Asset> video,
                                        const photos::ImageRequestInfo&) {
                        // A video that could not be fetched is skipped without an alert, and the
                        // others are still delivered.
                        if (video) batch->add(PickerMedia::initWithVideo(video, identifier));
                        batch->endStep();
                    });
            } else {
                batch->endStep();
            }
            continue;
        }
        if (result.mediaType() == photos::MediaType::Image) {
            result.loadImage(
                [batch, identifier, size](gfx::ImagePtr image, std::optional<photos::PhotosError>) {
                    // No photo size is given, so thinness is judged on the decoded picture. An
                    // unreadable or too thin photo is left out while the rest of the batch goes
                    // on.
                    if (auto scaled = image ? scaledImage(image, size) : nullptr)
                        batch->add(PickerMedia::initWithImage(scaled, identifier));
                    batch->endStep();
                });
        } else if (result.mediaType() == photos::MediaType::Video) {
            result.loadVideoFile([batch, identifier](std::optional<std::filesystem::path> file,
                                                     std::optional<photos::PhotosError>) {
                if (file) batch->add(PickerMedia::initWithVideoUrl(*file, identifier));
                batch->endStep();
            });
        } else {
            batch->endStep();
        }
    }
}

// Opens the file and leaves the rest to the overload below. Returns null on failure, with the
// reason in `error` if the caller passed one.
gfx::ImagePtr MediaPickerPresenter::preparedPhotoFile(const std::filesystem::path& file, double side,
                                                      std::string* error) {
    gfx::ImageFile::OpenFailure failure;
    auto opened = gfx::ImageFile::open(file.string(), &failure);
    if (!opened) {
        if (error) *error = failure.reason;
        return nullptr;
    }
    return preparedPhotoFile(*opened, side, error);
}

gfx::ImagePtr MediaPickerPresenter::preparedPhotoFile(const gfx::ImageFile& file, double side,
                                                      std::string* error) {
    // Read as the library reads a picked photo (its asset's facts, then the image manager's
    // decode at the size `readPicture` asks for), so the result is the picked photo's.
    photos::Asset::Properties p;
    p.filePath = file.path();
    p.mediaType = photos::MediaType::Image;
    // Without usable facts the pixel size is not filled in, and the thinness test then has to rely
    // on the decoded picture.
    if (auto facts = photos::AssetProbe::probe(file); facts && facts->mediaType == photos::MediaType::Image) {
        p.pixelWidth = facts->pixelWidth;
        p.pixelHeight = facts->pixelHeight;
    }
    const photos::Asset asset(std::move(p));
    // The same choice `readPicture` makes, so a photo from a file and a picked one are decoded at
    // the same size.
    const gfx::Size target = decodesReduced(asset.pixelWidth(), asset.pixelHeight(), side)
                                 ? gfx::Size{side, side}
                                 : photos::kImageManagerMaximumSize;
    std::string why;
    auto image =
        photos::ImageManager::prepareImage(asset, file, target, photos::ContentMode::AspectFit, &why);
    const gfx::Size photoSize = photoSizeOf(asset);
    auto scaled = image ? scaledImage(image, side, photoSize) : nullptr;
    // A picture that decoded but did not scale may have been refused as too thin. The test is
    // repeated here exactly as `scaledImage` makes it, to name that cause with the dimensions it
    // was judged on.
    if (!scaled && error) {
        if (image) {
            const bool known = photoSize.width > 0;
            const gfx::Size judged = known ? photoSize : image->size();
            if (known ? photoTooThin(judged) : tooThinToUse(judged.width, judged.height))
                why = "the photo is too thin to use (" +
                      std::to_string(static_cast<long long>(judged.width)) + " x " +
                      std::to_string(static_cast<long long>(judged.height)) + " pixels)";
        }
        *error = why.empty() ? "the photo has no picture" : why;
    }
    return scaled;
}

void MediaPickerPresenter::setPhotoFileCheckedHookForTesting(
    std::function<void(const std::filesystem::path&)> hook) {
    photoFileCheckedHook() = std::move(hook);
}

void MediaPickerPresenter::preparePhotoFile(const std::filesystem::path& file, double side,
                                            PreparedPhoto done) {
    // Fetched on the calling thread, so the background block never touches the shared hook.
    auto hook = photoFileCheckedHook();
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([file, side, hook, done = std::move(done)] {
        PreparedPhotoFile prepared;
        // Checked and read on one opening of the file: whatever the name stands for after the
        // check (a pipe, a device, another file) is never opened.
        if (auto opened = photos::AssetProbe::openPhoto(file, &prepared.error); !opened) {
            // Tells a file that failed the check from one that passed it but gave no picture;
            // `error` holds the reason in both cases.
            prepared.fileUnusable = true;
        } else {
            if (hook) hook(file);
            prepared.error.clear();
            prepared.image = preparedPhotoFile(*opened, side, &prepared.error);
        }
        // Success and failure both end here, so `done` is called once, on the main queue.
        fnd::dispatch::main().async([done, prepared = std::move(prepared)] {
            if (done) done(prepared);
        });
    });
}

std::string MediaPickerPresenter::fileUnusableMessage(const std::filesystem::path& file,
                                                      const std::string& why) {
    return "\u201c" + fnd::shownPath(file) + "\u201d: " + why + ".";
}

// Fits the picture into an S x S square, keeping its shape, and returns it upright, opaque and at
// scale 1. Smaller pictures are enlarged: 100 x 50 at S = 1000 becomes 1000 x 500. Null means no
// usable picture, and callers treat it as unreadable.
gfx::ImagePtr MediaPickerPresenter::scaledImage(const gfx::ImagePtr& image, double S, gfx::Size photoSize) {
    if (!image || S <= 0) return nullptr;
    auto sz = image->size(); // displayed size: the orientation is already accounted for
    const double w = sz.width, h = sz.height;
    // Written as a negated test so that a NaN size is refused too.
    if (!(w > 0) || !(h > 0)) return nullptr;
    // Judged on the photo itself where its size is known, not on a reduced decode's rounding.
    const bool known = photoSize.width > 0 && photoSize.height > 0;
    if (known ? photoTooThin(photoSize) : tooThinToUse(w, h)) return nullptr;
    // Tries the full width first. For 4000 x 3000 at S = 1000 the height is 750 and fits. For 3000
    // x 4000 it is 1333, more than S, so the height becomes 1000 and the width floor(1000 * 1000 /
    // 1333) = 750.
    double H = std::floor(S * h / w);
    double tw = S, th = H;
    if (S < H) {
        tw = std::floor(S * S / H);
        th = S;
    }
    // A very wide or tall photo keeps at least one pixel across its shorter side.
    tw = std::max(tw, 1.0);
    th = std::max(th, 1.0);
    // Turned upright before resizing, because the target was worked out from the displayed width
    // and height; the stored pixels may lie on their side.
    auto upright = gfx::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    auto out = gfx::ImageUtils::resize(upright, static_cast<int>(tw), static_cast<int>(th));
    if (!out) return nullptr;
    out = flattenedOverWhite(out);
    return out->scale() == 1.0 ? out : out->withScale(1.0);
}

gfx::ImagePtr MediaPickerPresenter::flattenedOverWhite(const gfx::ImagePtr& image) {
    // An opaque picture comes back as the very same object, without a copy.
    if (!image || gfx::ImageUtils::isOpaque(*image)) return image;
    // Premultiplied pixels over white: each channel gains what the alpha leaves uncovered.
    const int w = image->pixelWidth(), h = image->pixelHeight();
    auto pixels = gfx::Image::allocatePixels(w, h);
    const std::uint8_t* src = image->data();
    std::uint8_t* dst = pixels.get();
    // Widened before the multiplication, so a large picture cannot overflow an int.
    const std::size_t n = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < n; ++i, src += 4, dst += 4) {
        // A half covered red pixel, stored as 128, 0, 0 with alpha 128, leaves 127 uncovered and
        // becomes 255, 127, 127. The cap at 255 holds back a channel larger than its alpha.
        const int uncovered = 255 - src[3];
        for (int c = 0; c < 3; ++c)
            dst[c] = static_cast<std::uint8_t>(std::min(255, src[c] + uncovered));
        dst[3] = 255;
    }
    return gfx::Image::adopt(w, h, std::move(pixels), image->scale(), image->orientation());
}

// Says whether to decode straight to a smaller size. At side 1000 a 1001 x 800 photo is reduced
// and a 1000 x 800 one is not, unless the latter is over the memory ceiling; a side of 0 or less
// leaves only the ceiling to decide.
bool MediaPickerPresenter::decodesReduced(std::int64_t pixelWidth, std::int64_t pixelHeight, double side) {
    return exceedsMemoryCeiling(pixelWidth, pixelHeight) ||
           (side > 0 && static_cast<double>(std::max(pixelWidth, pixelHeight)) > side);
}

bool MediaPickerPresenter::tooThinToUse(double width, double height) {
    // Half a pixel to spare: a photo decoded reduced has its shorter side rounded.
    return std::max(width, height) > kMaxPickedAspectRatio * (std::min(width, height) + 0.5);
}

bool MediaPickerPresenter::exceedsMemoryCeiling(std::int64_t pixelWidth, std::int64_t pixelHeight) {
    // An unknown size, zero or negative, does not count as too large. The 64-bit product matters:
    // 50000 x 50000 is 2,500,000,000, too much for a 32-bit int.
    return pixelWidth > 0 && pixelHeight > 0 && pixelWidth * pixelHeight > kMaxPickedPixels;
}

} // namespace tintora
