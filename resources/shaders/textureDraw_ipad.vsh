// Tablet variant: the same computation as the phone program (kept separate so a tablet
// build can tune precision or brush softness without touching phones).
// Full-area pass of the painting canvas: clip-space corners in, texture coordinates through.
attribute vec4 position;
attribute vec2 inputTextureCoordinate;
varying vec2 textureCoordinate;

void main() {
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate;
}
