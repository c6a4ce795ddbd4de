// Tablet variant: the same computation as the phone program (kept separate so a tablet
// build can tune precision or brush softness without touching phones).
// One brush stamp: corners in canvas points (origin bottom left), projected by MVP.
attribute vec4 inVertex;
attribute vec2 inCoord;
uniform mat4 MVP;
varying vec2 brushCoordinate;

void main() {
    gl_Position = MVP * inVertex;
    brushCoordinate = inCoord;
}
