#pragma once
// The host's image feed while the user picks: one request per picked photo, its degraded
// image added and its final image updated under the photo's identifier. An answer for a
// photo unpicked (or picked again) meanwhile is dropped. Photos whose image cannot be
// read are gathered into one alert that unpicks them (Continue) or every photo (Cancel, OK).
// A cloud-only photo comes down for the feed as it is picked; one that cannot (offline) is
// left to the import at Done, which hands its image in here once it arrives.
// A photo on the device is read through the picker's decoded picks: its one decode gives
// the final image, and the degraded one is scaled down from it, so both arrive together,
// degraded first.
//
// The screen owns the feed and answers its questions through `Hooks`. Main thread only.

#include "mediapicker/Media.h"
#include "mediapicker/PickedPhotoImages.h"
#include "mediapicker/VRNMediaPickerControllerDelegate.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mediapicker {

class PickerImageFeed : public std::enable_shared_from_this<PickerImageFeed> {
public:
    struct Hooks {
        // Who receives the feed (none switches it off).
        std::function<std::shared_ptr<CollagePickerDelegate>()> host;
        // The screen's picked-item table and strip, read only (the screen outlives the feed).
        const std::map<std::string, MediaPtr>* picked = nullptr;
        std::weak_ptr<std::vector<MediaPtr>> strip;
        // Unpicks one photo (the host is told).
        std::function<void(const std::string&)> unpick;
        std::function<void(const std::shared_ptr<platform::ui::ViewController>&)> present;
        // The picker's decoded picks (without them, each photo is asked of the library).
        std::shared_ptr<PickedPhotoImages> images;
    };

    explicit PickerImageFeed(Hooks hooks) : m_hooks(std::move(hooks)) {}

    void start(const MediaPtr& media, platform::graphics::Size imageSize);
    // A downloaded cloud photo's image, handed in once unless the feed already gave one.
    void deliverDownloaded(const MediaPtr& media);

    bool wasFed(const std::string& identifier) const { return m_fed.count(identifier) != 0; }
    void markFed(const std::string& identifier) { m_fed.insert(identifier); }
    void forget(const std::string& identifier) { m_fed.erase(identifier); }
    void forgetAll() { m_fed.clear(); }

private:
    // The record picked under an identifier now, or none.
    MediaPtr currentPick(const std::string& identifier) const;
    // Every picked photo's identifier, the strip's first.
    std::vector<std::string> pickedIdentifiers() const;
    void failed(const std::string& identifier);
    // One answer for a picked photo: an image (degraded or final) or, as the final answer,
    // none when the photo cannot be read.
    void answered(const std::string& identifier, const std::weak_ptr<Media>& media,
                  const platform::graphics::ImagePtr& image, bool degraded);
    void showFailureAlert();

    Hooks m_hooks;
    std::set<std::string> m_fed;             // identifiers whose feed delivered an image
    std::vector<std::string> m_feedFailures; // picked photos whose image could not be read
    bool m_feedAlertPending = false;
};

} // namespace mediapicker
