// One pass of a separable Gaussian blur: the sum of tapCount reads along texelStep, tap i
// at taps[i].x pixels with weight taps[i].y. Neighbouring taps of the kernel are paired
// into one bilinear read at their weighted position, so taps hold half the kernel's
// width. The edge pixel repeats beyond the edge (clamped reads).
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec2 texelStep;
uniform vec2 taps[32];
uniform float tapCount;

void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        if (float(i) >= tapCount) break;
        sum += taps[i].y * texture2D(sourceImage, texCoord + taps[i].x * texelStep);
    }
    gl_FragColor = sum;
}
