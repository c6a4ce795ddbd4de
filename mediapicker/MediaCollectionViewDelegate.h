/*
 * Defines the two interfaces through which a page and the picker controller talk without depending
 * on each other's class. Questions and reports about picks, limits and ads run from page to owner;
 * album and library events run the other way as broadcasts, whose default bodies do nothing.
 */
#pragma once
// What a grid page asks and tells its owner (the picker controller), and the broadcast
// calls a page may answer.

#include "mediapicker/AlbumModel.h"
#include "mediapicker/MediaModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mediapicker {

// A forward declaration is enough because the broadcasts only pass a pointer, which keeps the
// controller's header out of the pages.
class VRNMediaPickerController;

// An owner must implement the pure virtual methods. The ad and numbering queries have defaults, so
// an owner without those features can ignore them.
class MediaCollectionViewDelegate {
public:
    virtual ~MediaCollectionViewDelegate() = default;
    virtual void pickedModel(const MediaModelPtr& model) = 0;
    virtual bool canSelectMedia() = 0;
    virtual void showLimitaionWarning() = 0;
    virtual bool isMediaAlreadyPicked(const std::string& identifier) = 0;
    virtual void updateMediaArrFor(const MediaModelPtr& model, bool selected) = 0;
    virtual void selectionState(std::int64_t state) = 0;
    virtual void reloadAlbumList() = 0;
    virtual std::optional<std::string> getAdUnit() { return std::nullopt; }
    virtual bool shouldShowAd() { return false; }
    // nullopt: the owner does not number picked cells.
    virtual std::optional<std::int64_t> selectedMediaNoFromIdentifier(const std::string& identifier) {
        (void)identifier;
        return std::nullopt;
    }
};

class MediaPickerBroadcastProtocol {
public:
    virtual ~MediaPickerBroadcastProtocol() = default;
    virtual void mediaPickerSelectedAlbum(VRNMediaPickerController* picker, const AlbumModelPtr& album) {
        (void)picker, (void)album;
    }
    // The change is untyped, so a receiver must already know its real type before casting; the
    // compiler checks nothing here.
    virtual void mediaPickerPhotoLibraryChanged(VRNMediaPickerController* picker, const void* change) {
        (void)picker, (void)change;
    }
    virtual void mediaPickerRefreshMediaCollectionForMediaModel(VRNMediaPickerController* picker,
                                                                const MediaModelPtr& model) {
        (void)picker, (void)model;
    }
    virtual void mediaPickerSelectCameraRollAlbum(VRNMediaPickerController* picker, const void* object) {
        (void)picker, (void)object;
    }
};

} // namespace mediapicker
