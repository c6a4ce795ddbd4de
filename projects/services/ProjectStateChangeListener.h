#pragma once
// The home screen hears of new projects through this.

#include "platform/graphics/Image.h"

namespace tintora {

class ProjectStateChangeListener {
public:
    virtual ~ProjectStateChangeListener() = default;
    // The first image of a project just created (for a collage, its thumbnail).
    virtual void projectCreatedWithImage(const platform::graphics::ImagePtr& image) = 0;
    virtual void projectDeleted() = 0;
};

} // namespace tintora
