#pragma once
// Builds the photo editor's views: the zoomable canvas, the panel hosts, the top bar with
// Back and Save, the tool bar, and the blurred strips of a phone with a notch. The editor
// owns the views (`PhotoEditOutlets`); the buttons call back through `Actions`.

#include "photoeditor/PhotoEditOutlets.h"
#include "ui/VRToolBarDelegate.h"

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace tintora {

class PhotoEditScene {
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> save;
    };

    // The canvas, the panel hosts (all at `panelArea`) and the top bar.
    static void build(PhotoEditOutlets& o, platform::ui::View& root, platform::ui::Rect panelArea,
                      double topBarHeight, const Actions& actions);
    // The tool bar at the foot of the screen, with the tool-panel container just above it.
    static void addToolBar(PhotoEditOutlets& o, platform::ui::View& root,
                           const std::shared_ptr<VRToolBarDelegate>& delegate, double toolBarHeight,
                           double bottomArea);
    // The blurred strips over the notch and the home indicator (they take no touches).
    static void addNotchStrips(PhotoEditOutlets& o, platform::ui::View& root);
};

} // namespace tintora
