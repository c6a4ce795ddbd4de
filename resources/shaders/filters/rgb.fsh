// RGB: each channel times its factor, rgb' = rgb * (red, green, blue) (alpha kept).
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec3 channelFactors;

vec4 filterPixel(vec4 c) {
    return vec4(c.rgb * channelFactors, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
