#pragma once
// Hears the picker's outcome: the picked items in the order they were picked, or an empty
// list when the user cancelled. The delegate dismisses the picker.

#include "platform/photos/screens/PickerResult.h"

#include <vector>

namespace platform::photos {

class PhotoPickerViewController;

class PhotoPickerViewControllerDelegate {
public:
    virtual ~PhotoPickerViewControllerDelegate() = default;
    virtual void pickerDidFinishPicking(PhotoPickerViewController* picker,
                                        const std::vector<PickerResult>& results) = 0;
};

} // namespace platform::photos
