// Brightness: rgb' = rgb + brightness (alpha kept). 0 changes nothing.
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float brightness;

void main() {
    vec4 c = texture2D(sourceImage, texCoord);
    gl_FragColor = vec4(c.rgb + vec3(brightness), c.a);
}
