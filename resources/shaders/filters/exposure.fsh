// Exposure in stops: rgb' = rgb * 2^exposure (alpha kept).
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float exposure;

void main() {
    vec4 c = texture2D(sourceImage, texCoord);
    gl_FragColor = vec4(c.rgb * pow(2.0, exposure), c.a);
}
