#pragma once
// The library's storyboard "PickerStoryboard": its scenes are built in code and registered
// once, each under its class name.

#include "platform/ui/Storyboard.h"

#include <memory>
#include <string>

namespace mediapicker {

class PickerStoryboard;
using PickerStoryboardPtr = std::shared_ptr<PickerStoryboard>;

class PickerStoryboard {
public:
    static constexpr const char* kName = "PickerStoryboard";
    static PickerStoryboardPtr create() { return std::make_shared<PickerStoryboard>(); }

    std::shared_ptr<platform::ui::Storyboard> storyboard();
    // The scene whose identifier is the class name.
    platform::ui::ViewControllerPtr instantiateViewController(const std::string& className);

    static void registerScenes();

private:
    std::shared_ptr<platform::ui::Storyboard> m_storyboard;
};

} // namespace mediapicker
