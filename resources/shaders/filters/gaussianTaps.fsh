// One pass of a separable Gaussian blur: the sum of TAP_COUNT reads along texelStep, tap i
// at taps[i].x pixels with weight taps[i].y. Neighbouring taps of the kernel are paired
// into one bilinear read at their weighted position, so taps hold half the kernel's
// width. The edge pixel repeats beyond the edge (clamped reads).
// TAP_COUNT (1..32) is defined by the filter, one program per count: a loop of fixed
// length unrolls, where one ended by a uniform runs several times slower on a software
// driver.
#ifndef TAP_COUNT
#define TAP_COUNT 1
#endif
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec2 texelStep;
uniform vec2 taps[TAP_COUNT];

void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < TAP_COUNT; ++i) {
        sum += taps[i].y * texture2D(sourceImage, texCoord + taps[i].x * texelStep);
    }
    gl_FragColor = sum;
}
