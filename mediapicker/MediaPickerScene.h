#pragma once
// Builds the picker screen's views, styles them once they are loaded and lays them out
// for the screen's size, its top bar and its picker type. The screen owns the views; the
// buttons call back through `Actions`.

#include "mediapicker/MediaPickerOutlets.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mediapicker {

class MediaPickerScene {
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> camera;
        std::function<void()> selectAll;
        std::function<void()> allowAccess;
        std::function<void()> done;
        std::function<void()> doneTouchDown;
        std::function<void()> doneTouchUp;
    };

    // Makes every outlet and adds it under `root`.
    static void build(MediaPickerOutlets& o, platform::ui::View& root, const Actions& actions);
    // The loaded scene's looks: the host's top bar height (0 keeps the scene's), corners,
    // shadows and the strip's model.
    static void style(MediaPickerOutlets& o, platform::ui::View& root, double topBarHeight,
                      const std::shared_ptr<MediaList>& selectedMedia);
    // Replace mode swaps cancel (now a tick) and camera; the banner gets its gradient and
    // the camera button stays hidden.
    static void finishLoading(MediaPickerOutlets& o, std::int64_t pickerType);
    static void layout(MediaPickerOutlets& o, const platform::ui::View& root, std::int64_t pickerType);

    // The screen title for a media type and picker type.
    static std::string titleFor(std::int64_t mediaType, std::int64_t pickerType,
                                const std::string& sceneTitle);
    // "No <suffix>s", "1 <suffix>", "<n> <suffix>s".
    static std::string getFormattedText(std::int64_t count, const std::string& suffix);
};

} // namespace mediapicker
