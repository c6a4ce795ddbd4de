#pragma once
// Whether a photo holds a face, checked once per photo. The check of a picked photo can start
// in the background as soon as the photo is known (`startEarly`), while the user is still on
// the way to the editor; the mask generator's synchronous face requirement then takes that
// answer (`hasFace`), waiting for a check in flight rather than running a second one.
//
// Answers belong to one image object (images are immutable, so that is its pixels): a photo
// made anew — a crop, a redraw — is checked anew, never answered from the photo it came from.
// Nothing keeps a photo alive: once the last owner lets a photo go its answer is dropped, and a
// check that has not started by then never runs (the user went back without it).

#include "platform/graphics/Image.h"

#include <cstddef>

namespace tintora {

class FaceCheck {
public:
    FaceCheck() = delete;

    // Loads the face detector (its classifier file) on a background queue, once per run, so
    // that the first check does not wait for it. Returns at once.
    static void prepare();
    // Starts the check of `image` on a background queue and returns at once; nothing when the
    // image has no pixels or its check already ran or runs.
    static void startEarly(const platform::graphics::ImagePtr& image);
    // The answer for `image`: known already, awaited from the check in flight, or found here
    // (also taking over a check that was started early but has not begun yet). Any thread.
    static bool hasFace(const platform::graphics::ImagePtr& image);

    // Face searches run since the process started (tests and benchmarks).
    static std::size_t runs();
};

} // namespace tintora
