// Exposure in stops: rgb' = rgb * 2^exposure (alpha kept). The factor 2^exposure is the
// uniform `exposureFactor`, worked out once per change instead of once per pixel.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float exposureFactor;

vec4 filterPixel(vec4 c) {
    return vec4(c.rgb * exposureFactor, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
