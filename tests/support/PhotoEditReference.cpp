/*
 * Recomputes the photo editor's whole filter chain on the CPU, so its result can be compared with
 * a rendered frame. The chain threads one working picture through the filterref filters in a fixed
 * order, each reading the previous result. Values are rounded to 8-bit levels just where a pass
 * ends, so moving a pass boundary changes the output even when the filters stay the same.
 */
#include "tests/support/PhotoEditReference.h"

namespace filterref {

using tintora::PhotoEditParams;

Vignette vignetteOf(const tintora::PhotoEditVignette& v, double w, double h) {
    return {v.center.x, v.center.y, v.start, v.end, v.inner, v.outer, w, h};
}

SelectiveBlur selectiveBlurOf(const tintora::PhotoEditLensBlur& lens, double w, double h) {
    // Filled by position: the circle radius lands in `radius` (outer) and the sharp radius in
    // `blurSize`, so the order must follow the struct's fields.
    return {lens.radius, lens.point.x, lens.point.y, lens.circleRadius, lens.sharpRadius, w, h};
}

Pixels photoEditChain(const Pixels& photo, const Pixels& lut, const PhotoEditParams& params,
                      double renderScale) {
    using namespace tintora;
    const auto tune = [&](TuneKind kind) { return params.tuneValue(kind); };
    const double fullWidth = photo.width / renderScale, fullHeight = photo.height / renderScale;
    // The engine's passes: per-pixel filters in a row share one, rounded to levels at its
    // end; sharpen starts one (it reads neighbours); the lens blur's group draws what it
    // gets, blurs it, and mixes in a stage of the last pass.
    Pixels p = lookup(photo, lut, false);
    // True while `p` holds values not yet rounded; the lookup above ran unquantised, so a pass is
    // already open.
    bool open = true;
    auto endPass = [&] {
        if (open) quantize(p);
        open = false;
    };
    // The argument is computed from the old `p` before the move replaces it.
    auto stage = [&](Pixels next) {
        p = std::move(next);
        open = true;
    };
    if (tune(TuneKindBrightness) != 0) stage(brightness(p, tune(TuneKindBrightness), false));
    if (tune(TuneKindSaturation) != 1) stage(saturation(p, tune(TuneKindSaturation), false));
    stage(hue(p, tune(TuneKindHue), false));
    stage(whiteBalance(p, tune(TuneKindWarmify), tune(TuneKindTint), false));
    if (tune(TuneKindExposure) != 0) stage(exposure(p, tune(TuneKindExposure), false));
    stage(highlightShadow(p, tune(TuneKindShadow), tune(TuneKindHighlights), false));
    const float all = tune(TuneKindRGB);
    if (all != 1) stage(rgb(p, all, all, all, false));
    if (tune(TuneKindSharpen) != 0) {
        endPass();
        stage(sharpen(p, tune(TuneKindSharpen), false));
    }
    if (tune(TuneKindContrast) != 1) stage(contrast(p, tune(TuneKindContrast), false));
    const auto points = [&](PhotoEditParams::CurveChannel channel) {
        CurvePoints out;
        for (const auto& point : params.curves[channel])
            out.push_back({point.x, point.y});
        return out;
    };
    const auto tables =
        curveTables(points(PhotoEditParams::CurveComposite), points(PhotoEditParams::CurveRed),
                    points(PhotoEditParams::CurveGreen), points(PhotoEditParams::CurveBlue));
    if (!isIdentity(tables)) stage(toneCurve(p, tables, false));
    // Pixel-unit values at the size drawn.
    auto scaled = [&](const tintora::PhotoEditVignette& v) {
        // `start` is in pixels and shrinks with the render, 40 becoming 20 at scale 0.5; `end` is
        // a fraction of the width and stays.
        Vignette out = vignetteOf(v, fullWidth * renderScale, fullHeight * renderScale);
        out.start *= renderScale;
        return out;
    };
    stage(vignette(p, scaled(params.vignette), false));
    // Closes the pass even without a lens blur, so the darkening below reads rounded levels.
    endPass();
    if (params.lensBlur.radius > 0) {
        const SelectiveBlur s =
            selectiveBlurOf(params.lensBlur, fullWidth * renderScale, fullHeight * renderScale);
        // The sharp and blurred inputs both come from the same rounded frame. A radius of 5 at
        // scale 0.5 gives sigma 2.5, hence taps -8..8.
        stage(selectiveMix(p, gaussianBlur(p, params.lensBlur.radius * renderScale), s, false));
    }
    stage(vignette(p, scaled(params.lensBlur.darkening), false));
    endPass();
    return p;
}

} // namespace filterref
