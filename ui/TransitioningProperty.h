#pragma once
// What a screen hands to the zoom transitions: the picture to zoom, its rectangle in the
// transition container's coordinates, and optionally the on-screen view it stands for.

#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class TransitioningProperty {
public:
    static std::shared_ptr<TransitioningProperty>
    create(platform::ui::ImagePtr image, platform::ui::Rect rect,
           const platform::ui::ViewPtr& viewToReplicate = nullptr) {
        auto p = std::make_shared<TransitioningProperty>();
        p->imgToTransition = std::move(image);
        p->rectFrame = rect;
        p->viewToReplicate = viewToReplicate;
        return p;
    }

    std::weak_ptr<platform::ui::View> viewToReplicate;
    platform::ui::ImagePtr imgToTransition;
    platform::ui::Rect rectFrame;
};

} // namespace tintora
