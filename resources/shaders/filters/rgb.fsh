// RGB: each channel times its factor, rgb' = rgb * (red, green, blue) (alpha kept).
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec3 channelFactors;

void main() {
    vec4 c = texture2D(sourceImage, texCoord);
    gl_FragColor = vec4(c.rgb * channelFactors, c.a);
}
