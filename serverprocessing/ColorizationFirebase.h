#pragma once
// The colourisation server settings, read once per run from the realtime database's
// "Colorization" node. This form keeps the node's value; the settings fields come with
// the colourisation feature.

#include "platform/foundation/Value.h"

namespace tintora {

class ColorizationFirebase {
public:
    static constexpr const char* kNode = "Colorization";
    static ColorizationFirebase& shared();

    // Asks once per run: only while nothing was requested yet (`downloaded` is -1).
    void getData();

    // -1 not requested, 0 requested, 1 applied, 2 the read failed.
    int downloaded = -1;
    platform::foundation::Value settings;

    void reset();
};

} // namespace tintora
