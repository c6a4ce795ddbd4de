#pragma once
// Everything the photo editor's filter chain renders, as one value: the look (lookup table),
// the eleven tunes, the four tone curves, the vignette and the lens blur. The editor keeps
// one; its panels change it and hand it to PEAllEditManager::apply, which writes it into the
// chain's filters. Nothing else sets a filter, so what a panel shows, what the chain renders
// and what is saved cannot drift apart.
//
// The tunes are the project's own records (the ones it stores): a tune's value has that one
// home, and the chain reads it from there.

#include "photoeditor/model/Tune.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <array>
#include <vector>

namespace tintora {

// A brightening or darkening inside and outside a circle.
struct PhotoEditVignette {
    platform::graphics::Point center{0.5, 0.5}; // fractions of the photo, y downward
    double start = 0;                           // where the change starts, full-photo pixels
    double end = 0.25;                          // where it is complete, fraction of the width
    double inner = 0;                           // brightness added inside, -1 ... 1
    double outer = 0;                           // and outside
};

// A circle kept sharp and the rest blurred, then darkened by its own vignette.
struct PhotoEditLensBlur {
    double radius = 0;                         // blur sigma in full-photo pixels; 0 is off
    platform::graphics::Point point{0.5, 0.5}; // the circle's centre, fractions of the photo
    double circleRadius = 0.1875;              // fully blurred beyond, fraction of the width
    double sharpRadius = 0.09375;              // fully sharp within, fraction of the width
    PhotoEditVignette darkening;               // drawn after the blur
};

struct PhotoEditParams {
    // Tone-curve channels, in the order of `curves`.
    enum CurveChannel { CurveComposite = 0, CurveRed, CurveGreen, CurveBlue, kCurveChannels };

    // The lookup table; none keeps the chain's current table.
    platform::graphics::ImagePtr look;
    // The tune records by kind (see above); a kind without one renders at its default.
    std::vector<TunePtr> tunes;
    // Control points of each channel's curve; empty is the straight line.
    std::array<std::vector<platform::graphics::Point>, kCurveChannels> curves;
    PhotoEditVignette vignette;
    PhotoEditLensBlur lensBlur;

    // The value of tune `kind`: its record's, or the kind's default without one.
    float tuneValue(TuneKind kind) const;
    // Sets tune `kind`'s value in its record (making the record when there is none).
    void setTuneValue(TuneKind kind, float value);
};

} // namespace tintora
