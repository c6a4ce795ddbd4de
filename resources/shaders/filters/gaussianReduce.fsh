// Box reduction by the factor `factor` (even) for a large blur: each output pixel is the
// mean of its factor x factor source pixels, read as 2 x 2 bilinear means. `margin` output
// pixels around the image read the clamped edge, so they hold the reduction of the
// edge-replicated image. sourceTexel is one source pixel in texture units.
precision highp float;
precision highp sampler2D;
uniform sampler2D sourceImage;
uniform float factor;
uniform float margin;
uniform vec2 sourceTexel;

void main() {
    vec2 base = (floor(gl_FragCoord.xy) - margin) * factor;
    float halfFactor = factor * 0.5;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 16; ++j) {
        if (float(j) >= halfFactor) break;
        for (int i = 0; i < 16; ++i) {
            if (float(i) >= halfFactor) break;
            sum += texture2D(sourceImage, (base + vec2(float(2 * i + 1), float(2 * j + 1))) * sourceTexel);
        }
    }
    gl_FragColor = sum / (halfFactor * halfFactor);
}
