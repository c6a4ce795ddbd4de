#pragma once
// Which way round a grey mask is painted.
//
// The app's masks (the automatic mask handed to the editors, the mask editor's canvas) have the
// subject dark (0) and the background light (255): `SubjectDark`. Segmentation back ends naturally
// produce the opposite, a saliency map with the subject light: `SubjectLight`. Every call that
// makes a mask takes the polarity explicitly so that nobody inverts twice.

namespace platform::ml {

enum class MaskPolarity {
    SubjectDark,  // subject 0, background 255: what the editors consume
    SubjectLight, // subject 255, background 0: raw saliency / person map
};

} // namespace platform::ml
