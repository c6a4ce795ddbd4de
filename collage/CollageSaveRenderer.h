#pragma once
// Draws the collage for saving: its longer side at 2048 pixels, scale 1, without the
// selection. When the canvas shows only its cells' photos they are composed straight from
// the photos (sharp and fast); anything else on the canvas (a cell being moved, a
// selection, a see-through or turned view) is drawn by the canvas views.
// Main thread: it reads the live view tree.

#include "collage/COLCanvasController.h"
#include "collage/COLDataController.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class CollageSaveRenderer {
public:
    // `container` is the canvas's container (the saved area), `canvas` the view inside it
    // that the document fills.
    CollageSaveRenderer(platform::ui::ViewPtr container, platform::ui::ViewPtr canvas,
                        std::shared_ptr<COLCanvasController> canvasController,
                        std::shared_ptr<COLDataController> document);

    // The composed image when possible, else the views' drawing; nullptr when the canvas
    // has no size.
    platform::graphics::ImagePtr render() const;
    // nullptr when something else shows on the canvas or it has no size.
    platform::graphics::ImagePtr renderDirectly() const;
    platform::graphics::ImagePtr renderFromViews() const;
    // The output size and the points-to-pixels factor.
    bool outputSize(int* width, int* height, double* k) const;

private:
    platform::ui::ViewPtr m_container;
    platform::ui::ViewPtr m_canvas;
    std::shared_ptr<COLCanvasController> m_canvasController;
    std::shared_ptr<COLDataController> m_document;
};

} // namespace tintora
