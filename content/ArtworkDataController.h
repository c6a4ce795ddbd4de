#pragma once
// The shared sticker-pack controller. A photo-edit project records its canvas and
// watermark rectangles and padding when it is saved; until the sticker screens set them
// they are the zero rectangle and 0.

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

namespace tintora {

class ArtworkDataController {
public:
    static ArtworkDataController& sharedInstance();

    // Starts observing the sticker-pack node "Shop/Artworks"; each delivery replaces the
    // node value kept in `artworkNode` (ArtworkDataController+Firebase.cpp).
    void loadDataFromFirebase();
    platform::foundation::Value artworkNode;
    int artworkDeliveries = 0;

    platform::graphics::Rect rcCanvas;
    platform::graphics::Rect rcWatermark;
    double padding = 0;
};

} // namespace tintora
