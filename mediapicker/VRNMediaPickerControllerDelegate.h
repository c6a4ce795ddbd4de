#pragma once
// The two protocols a host of the media picker adopts. Optional members answer nullopt
// (or do nothing) by default, which the picker treats as "not implemented".

#include "mediapicker/Media.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mediapicker {

class VRNMediaPickerController;

class VRNMediaPickerControllerDelegate {
public:
    virtual ~VRNMediaPickerControllerDelegate() = default;
    // The imported items, in strip order.
    virtual void mediaPickerDidFinishPickingMediaWithInfo(VRNMediaPickerController* picker,
                                                          const std::vector<MediaPtr>& media) = 0;
    virtual void mediaPickerDidFinishPickingMediaIdentifiers(VRNMediaPickerController* picker,
                                                             const std::vector<std::string>& identifiers) {
        (void)picker, (void)identifiers;
    }
    // Asked before every pick (with the number picked so far); false vetoes.
    virtual std::optional<bool> mediaPickerShouldSelectMediaItem(VRNMediaPickerController* picker,
                                                                 std::int64_t pickedCount) {
        (void)picker, (void)pickedCount;
        return std::nullopt;
    }
    virtual void mediaPickerWillStartFetching() {}
    virtual void mediaPickerWillStartLoading() {}
    virtual void mediaPickerDidEndLoading() {}
    virtual void dismissMediaPicker(VRNMediaPickerController* picker) { (void)picker; }
    virtual std::optional<std::string> mediaPickerGetAdUnit() { return std::nullopt; }
    virtual std::optional<bool> mediaPickershouldShowAd() { return std::nullopt; }
    virtual std::optional<bool> shouldHideCancelBtn() { return std::nullopt; }
    virtual void showingLimitationAlert(bool showing) { (void)showing; }
};

class CollagePickerDelegate {
public:
    virtual ~CollagePickerDelegate() = default;
    virtual void addImageWithDegradedImage(const platform::graphics::ImagePtr& image,
                                           const std::string& identifier) = 0;
    virtual void updateImagWithFullResImage(const platform::graphics::ImagePtr& image,
                                            const std::string& identifier) = 0;
    virtual void removeImageForIdentifier(const std::string& identifier) = 0;
};

} // namespace mediapicker
