/*
 * Registers three screens under one storyboard name and builds them by class name. A request for a
 * controller goes through the cached storyboard, whose first lookup registers the scenes
 * beforehand, so callers need no setup call. The factories run when a scene is instantiated, not
 * when it is registered.
 */
#include "mediapicker/PickerStoryboard.h"

#include "mediapicker/AlbumPickerTableViewController.h"
#include "mediapicker/MediaCollectionViewController.h"
#include "mediapicker/VRNMediaPickerController.h"

#include <mutex>

namespace mediapicker {

namespace ui = platform::ui;

void PickerStoryboard::registerScenes() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::Storyboard::registerScene(kName, "VRNMediaPickerController",
                                      [] { return ui::make<VRNMediaPickerController>(); });
        ui::Storyboard::registerScene(kName, "MediaCollectionViewController",
                                      [] { return ui::make<MediaCollectionViewController>(); });
        ui::Storyboard::registerScene(kName, "AlbumPickerTableViewController",
                                      [] { return ui::make<AlbumPickerTableViewController>(); });
    });
    // Tests may forget every registration between cases.
    if (!ui::Storyboard::hasScene(kName, "VRNMediaPickerController")) {
        // The once flag is already spent here, so the three scenes are registered again by hand.
        // They are registered as a group, which is why one lookup stands for all three.
        ui::Storyboard::registerScene(kName, "VRNMediaPickerController",
                                      [] { return ui::make<VRNMediaPickerController>(); });
        ui::Storyboard::registerScene(kName, "MediaCollectionViewController",
                                      [] { return ui::make<MediaCollectionViewController>(); });
        ui::Storyboard::registerScene(kName, "AlbumPickerTableViewController",
                                      [] { return ui::make<AlbumPickerTableViewController>(); });
    }
}

std::shared_ptr<ui::Storyboard> PickerStoryboard::storyboard() {
    // Cached per object, without a lock. If the lookup gives null, nothing is cached and the next
    // call tries again.
    if (!m_storyboard) {
        registerScenes();
        m_storyboard = ui::Storyboard::storyboardWithName(kName);
    }
    return m_storyboard;
}

ui::ViewControllerPtr PickerStoryboard::instantiateViewController(const std::string& className) {
    auto board = storyboard();
    return board ? board->instantiateViewControllerWithIdentifier(className) : nullptr;
}

} // namespace mediapicker
