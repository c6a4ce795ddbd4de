// Exposure in stops: rgb' = rgb * 2^exposure (alpha kept).
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float exposure;

vec4 filterPixel(vec4 c) {
    return vec4(c.rgb * pow(2.0, exposure), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
