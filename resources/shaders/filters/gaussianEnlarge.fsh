// Bilinear enlargement of a reduced blur: the reduced texture is read at
// texCoord * coordinateScale + coordinateOffset.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec2 coordinateScale;
uniform vec2 coordinateOffset;

void main() {
    gl_FragColor = texture2D(sourceImage, texCoord * coordinateScale + coordinateOffset);
}
