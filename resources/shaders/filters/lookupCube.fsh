// Lookup-table filter over a 64 x 64 x 64 cube made from the table (see lookup.fsh for the
// table's layout): x is the red level, y the green, z the blue, each texel the table's entry
// at 16 bits a channel (level k is 257 k, exactly). For a colour c the cube is read
// trilinearly at c.rgb * 63 / 64 + 0.5 / 64, which puts levels 0 and 63 at the first and
// last texel centres: beta = c.b * 63 lands between the slices q1 = floor(beta) and
// q1 + 1, each read bilinearly at 63 (c.r, c.g) and mixed by beta - q1, the same value as
// the two tiles of the table mixed. The result keeps c's alpha; a table always applies at
// full strength. The texture unit filters the 16-bit cube in float, so one trilinear read
// is as precise as reading the eight texels here.
#extension GL_OES_texture_3D : enable
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform highp sampler3D cubeTable;

vec4 filterPixel(vec4 c) {
    return vec4(texture3D(cubeTable, c.rgb * (63.0 / 64.0) + 0.5 / 64.0).rgb, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
