// The photo editor's selective focus: keeps a circle sharp and blurs the rest.
// sourceImage is the sharp frame, secondImage its blurred copy (a large blur's reduced copy,
// read bilinearly at texCoord * secondCoordinateScale + secondCoordinateOffset; scale 1 and
// offset 0 otherwise); S = imageSize (pixels of the frame drawn), (u, v) = texCoord:
//   p = S (u, v); c = S * excludeCirclePoint; d = |c - p|
//   R = S.x * excludeCircleRadius; B = S.x * excludeBlurSize
//   d >= R: blurred; d <= B: sharp; between: f = 0.2 + 0.8 (d - B) / (R - B),
//   sharp (1 - f) + blurred f (all four channels): 20 % blur just outside the sharp circle,
//   rising to all blur at R. The aspect ratio does not change
// the result, so it has no uniform.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D secondImage;
uniform vec2 excludeCirclePoint;
uniform float excludeCircleRadius;
uniform float excludeBlurSize;
uniform vec2 imageSize;
uniform vec2 secondCoordinateScale;
uniform vec2 secondCoordinateOffset;

vec4 filterPixel(vec4 sharp) {
    vec4 blurred = texture2D(secondImage, texCoord * secondCoordinateScale + secondCoordinateOffset);
    vec2 p = imageSize * texCoord;
    vec2 c = imageSize * excludeCirclePoint;
    float d = distance(c, p);
    float outer = imageSize.x * excludeCircleRadius;
    float inner = imageSize.x * excludeBlurSize;
    if (d >= outer) {
        return blurred;
    } else if (d <= inner) {
        return sharp;
    } else {
        float f = 0.2 + 0.8 * (d - inner) / (outer - inner);
        return mix(sharp, blurred, f);
    }
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
