// Box reduction by the factor `factor` (even) for a large blur: each output pixel is the
// mean of its factor x factor source pixels, read as 2 x 2 bilinear means. `margin` output
// pixels around the image read the clamped edge, so they hold the reduction of the
// edge-replicated image. sourceTexel is one source pixel in texture units.
// HALF_FACTOR (factor / 2, 1..16) is defined by the filter, one program per factor, so the
// loops have a fixed length and unroll.
#ifndef HALF_FACTOR
#define HALF_FACTOR 1
#endif
precision highp float;
precision highp sampler2D;
uniform sampler2D sourceImage;
uniform float factor;
uniform float margin;
uniform vec2 sourceTexel;

void main() {
    vec2 base = (floor(gl_FragCoord.xy) - margin) * factor;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < HALF_FACTOR; ++j) {
        for (int i = 0; i < HALF_FACTOR; ++i) {
            sum += texture2D(sourceImage, (base + vec2(float(2 * i + 1), float(2 * j + 1))) * sourceTexel);
        }
    }
    gl_FragColor = sum / float(HALF_FACTOR * HALF_FACTOR);
}
