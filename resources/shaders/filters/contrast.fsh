// Contrast: rgb' = (rgb - 0.5) * contrast + 0.5 (alpha kept). 1 changes nothing.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float contrast;

vec4 filterPixel(vec4 c) {
    return vec4((c.rgb - vec3(0.5)) * contrast + vec3(0.5), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
