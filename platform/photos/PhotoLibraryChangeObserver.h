#pragma once
// Told about every change of the photo library, on the main queue.

namespace platform::photos {

class Change;

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const Change& change) = 0;
};

} // namespace platform::photos
