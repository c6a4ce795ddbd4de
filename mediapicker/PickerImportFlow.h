#pragma once
// What follows Done on the picker: the import run (made at the first Done), then its
// outcome: a cancelled run clears the selection, a run with no failures hands the imported
// items over, and one with failures asks (continue without them, retry them, or cancel).
// The Done button stays disabled while a run is on its way.
//
// The picker screen owns the flow and answers it through `Hooks`. Main thread only.

#include "mediapicker/Media.h"
#include "mediapicker/PickerDownloadProgress.h"
#include "mediapicker/PickerImportRun.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class PickerImportFlow : public std::enable_shared_from_this<PickerImportFlow> {
public:
    struct Hooks {
        // A downloaded cloud photo's image, for the host's feed.
        std::function<void(const MediaPtr&)> cloudImageArrived;
        std::function<void(bool)> setDoneEnabled;
        std::function<bool()> anythingPicked;
        // The imported items for the host; the selection is cleared after.
        std::function<void(const std::vector<MediaPtr>&)> deliver;
        // Cancel (or OK): the selection is cleared, nothing is handed over.
        std::function<void()> clear;
        std::function<void(const std::shared_ptr<platform::ui::ViewController>&)> present;
        // The picker's decoded picks, for the run.
        std::shared_ptr<PickedPhotoImages> images;
    };

    PickerImportFlow(Hooks hooks, std::weak_ptr<PickerDownloadProgress> overlay)
        : m_hooks(std::move(hooks)), m_overlay(std::move(overlay)) {}

    std::shared_ptr<PickerImportRun> run();
    void finished();
    void retry();
    void deliver();
    void cancelDownload() { run()->cancel(); }
    static bool isNetConnected();

private:
    Hooks m_hooks;
    std::weak_ptr<PickerDownloadProgress> m_overlay;
    std::shared_ptr<PickerImportRun> m_run;
};

} // namespace mediapicker
