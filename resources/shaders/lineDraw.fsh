// The soft brush: the brush image's alpha is the coverage at this point of the stamp.
// vertexColor is premultiplied (rgb x opacity, opacity), so the output is premultiplied and
// blending ONE / ONE_MINUS_SRC_ALPHA accumulates overlapping stamps in the brush layer:
// the layer's alpha is the stroke's coverage.
precision highp float;
varying vec2 brushCoordinate;
uniform vec4 vertexColor;
uniform sampler2D brushTexture;

void main() {
    gl_FragColor = vertexColor * texture2D(brushTexture, brushCoordinate).a;
}
