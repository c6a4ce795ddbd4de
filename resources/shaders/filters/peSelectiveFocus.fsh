// The photo editor's selective focus: keeps a circle sharp and blurs the rest.
// sourceImage is the sharp frame, secondImage its blurred copy; S = imageSize (pixels of
// the frame drawn), (u, v) = texCoord:
//   p = S (u, v); c = S * excludeCirclePoint; d = |c - p|
//   R = S.x * excludeCircleRadius; B = S.x * excludeBlurSize
//   d >= R: blurred; d <= B: sharp; between: f = 0.2 + 0.8 (d - B) / (R - B),
//   sharp (1 - f) + blurred f (all four channels): 20 % blur just outside the sharp circle,
//   rising to all blur at R. The aspect ratio does not change
// the result, so it has no uniform.
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D secondImage;
uniform vec2 excludeCirclePoint;
uniform float excludeCircleRadius;
uniform float excludeBlurSize;
uniform vec2 imageSize;

void main() {
    vec4 sharp = texture2D(sourceImage, texCoord);
    vec4 blurred = texture2D(secondImage, texCoord);
    vec2 p = imageSize * texCoord;
    vec2 c = imageSize * excludeCirclePoint;
    float d = distance(c, p);
    float outer = imageSize.x * excludeCircleRadius;
    float inner = imageSize.x * excludeBlurSize;
    if (d >= outer) {
        gl_FragColor = blurred;
    } else if (d <= inner) {
        gl_FragColor = sharp;
    } else {
        float f = 0.2 + 0.8 * (d - inner) / (outer - inner);
        gl_FragColor = mix(sharp, blurred, f);
    }
}
