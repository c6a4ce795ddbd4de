// premultiply 0: copy the texel; 1: the texture holds straight colour, premultiply it.
precision mediump float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int premultiply;

void main() {
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = premultiply == 1 ? vec4(c.rgb * c.a, c.a) : c;
}
