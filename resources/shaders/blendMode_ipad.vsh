// Tablet variant: the same computation as the phone program (kept separate so a tablet
// build can tune precision or brush softness without touching phones).
// Full-area blend pass: clip-space corners in, texture coordinates through.
attribute vec4 vertexPosition;
attribute vec2 textureCoordIn;
varying vec2 textureCoordinate;

void main() {
    gl_Position = vertexPosition;
    textureCoordinate = textureCoordIn;
}
