// Brightness: rgb' = rgb + brightness (alpha kept). 0 changes nothing.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float brightness;

vec4 filterPixel(vec4 c) {
    return vec4(c.rgb + vec3(brightness), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
