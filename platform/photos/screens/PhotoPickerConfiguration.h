#pragma once
// What the system photo picker offers: photos, videos or both, and how many items may be
// picked (1: a tap picks and finishes; 0: no limit).

namespace platform::photos {

enum class PickerFilter { Images, Videos, Any };

struct PhotoPickerConfiguration {
    PickerFilter filter = PickerFilter::Any;
    int selectionLimit = 1;
};

} // namespace platform::photos
