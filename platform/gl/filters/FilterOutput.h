#pragma once
// Something that hands frames on: a source or a filter. Its targets are held strongly and
// each gets every frame at the input it was added for, in the order they were added. The
// next frame can be kept for capture and read back as an image.
//
// Every call runs on the engine's GL thread (see FilterContext); callable from any thread.

#include "platform/gl/filters/FilterTarget.h"

#include <memory>
#include <utility>
#include <vector>

namespace platform::gl {

class FilterOutput {
public:
    virtual ~FilterOutput();

    virtual void addTarget(std::shared_ptr<FilterTarget> target, int textureIndex = 0);
    virtual void removeTarget(const std::shared_ptr<FilterTarget>& target);
    virtual void removeAllTargets();
    virtual std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> targets();

    // Keeps the next frame this output delivers, so that `imageFromCurrentFramebuffer`
    // can read it.
    virtual void useNextFrameForImageCapture();
    // The kept frame as an upright image of the rendered size (the kept frame is let go);
    // nullptr when no frame was kept.
    virtual graphics::ImagePtr imageFromCurrentFramebuffer();

protected:
    // Hands `frame` to every target (GL thread; see FilterContext::enqueue).
    void deliver(FilterFrame frame);

private:
    std::vector<std::pair<std::shared_ptr<FilterTarget>, int>> m_targets;
    bool m_captureNext = false;
    FilterFrame m_captured;
};

} // namespace platform::gl
