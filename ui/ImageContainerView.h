#pragma once
// The canvas that hosts item containers. It remembers the last pan, pinch and rotation
// recogniser added to it, so a container added on it can make them wait for its own
// resize handle.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class ImageContainerView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<ImageContainerView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<ImageContainerView>(frame);
    }
    std::string className() const override { return "ImageContainerView"; }

    std::shared_ptr<platform::ui::GestureRecognizer> panGesture;
    std::shared_ptr<platform::ui::GestureRecognizer> pinchGesture;
    std::shared_ptr<platform::ui::GestureRecognizer> rotationGesture;

    // Adds the recogniser and remembers it by kind (a later one of a kind replaces the earlier).
    void addGestureRecognizer(const std::shared_ptr<platform::ui::GestureRecognizer>& g);
};

} // namespace tintora
