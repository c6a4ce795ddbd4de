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

    // The one rule for a frame whose stages have not run yet: it is drawn before it is
    // handed on when it is kept, or goes to more than one receiver (so its stages run once),
    // or to one that takes only drawn frames; a lone receiver that takes pending frames may
    // add its own stage first. `receiver(entry)` gives the FilterTarget of an entry.
    template <class Receivers, class Receiver>
    static bool drawsBeforeHandingOn(bool kept, const Receivers& receivers, Receiver receiver) {
        if (kept || receivers.size() > 1) return true;
        for (const auto& entry : receivers)
            if (!receiver(entry)->takesPendingFrames()) return true;
        return false;
    }
};

} // namespace platform::gl
