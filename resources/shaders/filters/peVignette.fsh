// The photo editor's vignette: brightens or darkens inside and outside a circle.
// W = imageWidth, H = imageHeight (pixels of the frame drawn), (u, v) = texCoord:
//   p = (W u, H v); c = (W, H) * vignetteCenter; d = |p - c|
//   E = W * vignetteEnd * 1.8; t = smoothstep(vignetteStart, E, d)   (a step at vignetteStart
//   when E does not lie beyond it)
//   rgb' = (rgb + 0.8 innerBrightness)(1 - t) + (rgb + 0.8 outerBrightness) t; alpha kept.
// The colour property of the filter does not change the result, so it has no uniform.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec2 vignetteCenter;
uniform float vignetteStart;
uniform float vignetteEnd;
uniform float innerBrightness;
uniform float outerBrightness;
uniform float imageWidth;
uniform float imageHeight;

vec4 filterPixel(vec4 s) {
    vec2 p = vec2(imageWidth * texCoord.x, imageHeight * texCoord.y);
    vec2 c = vec2(imageWidth * vignetteCenter.x, imageHeight * vignetteCenter.y);
    float d = distance(p, c);
    float e = imageWidth * (vignetteEnd * 1.8);
    float t = e > vignetteStart ? smoothstep(vignetteStart, e, d) : step(vignetteStart, d);
    vec3 outer = s.rgb + vec3(outerBrightness * 0.8);
    vec3 inner = s.rgb + vec3(innerBrightness * 0.8);
    return vec4(mix(inner, outer, t), s.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
