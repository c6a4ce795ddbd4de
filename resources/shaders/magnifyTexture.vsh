// The loupe: positions through MVP when shouldUseMVP is set, as given otherwise.
attribute vec4 inputVertex;
attribute vec2 inputCoordinate;
uniform mat4 MVP;
uniform int shouldUseMVP;
varying vec2 textureCoordinate;

void main() {
    gl_Position = shouldUseMVP != 0 ? MVP * inputVertex : inputVertex;
    textureCoordinate = inputCoordinate;
}
