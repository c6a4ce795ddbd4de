// Saturation: L = dot(rgb, (0.2125, 0.7154, 0.0721)); rgb' = L + saturation * (rgb - L)
// (alpha kept). 1 changes nothing, 0 gives grey.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float saturation;

vec4 filterPixel(vec4 c) {
    float luminance = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    return vec4(mix(vec3(luminance), c.rgb, saturation), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
