#pragma once
// Anything a source or filter hands its frames to: a filter's input, a filter group, the
// on-screen view. Called on the engine's GL thread.

#include "platform/gl/filters/FilterContext.h"

namespace platform::gl {

class FilterTarget {
public:
    virtual ~FilterTarget() = default;
    // A new frame at input `textureIndex` (0, or 1 for a two-input filter).
    virtual void newFrame(FilterFrame frame, int textureIndex) = 0;
    // Whether it takes frames with stages still to run (see FilterContext::resolve);
    // others get them resolved.
    virtual bool takesPendingFrames() const { return false; }
};

} // namespace platform::gl
