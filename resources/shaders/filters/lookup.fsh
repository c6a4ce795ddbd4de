// Lookup-table filter.
// secondImage is a 512 x 512 table: 8 x 8 tiles of 64 x 64; the tile number (row by row,
// from the top left) is the blue level 0..63, x inside a tile the red level, y (downward)
// the green level. For a colour c: beta = c.b * 63; the tiles q1 = floor(beta) and
// q2 = ceil(beta) sit at tile(q) = (q mod 8, floor(q / 8)); each is read bilinearly at
//   pos(q) = tile(q) * 0.125 + 0.5 / 512 + (0.125 - 1 / 512) * (c.r, c.g)
// and the two reads are mixed by fract(beta). The result keeps c's alpha; a table always
// applies at full strength.
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D secondImage;

vec2 lookupTileOrigin(float q) {
    float row = floor(q / 8.0);
    return vec2(q - row * 8.0, row) * 0.125;
}

void main() {
    vec4 c = texture2D(sourceImage, texCoord);
    float blue = c.b * 63.0;
    vec2 inside = 0.5 / 512.0 + (0.125 - 1.0 / 512.0) * c.rg;
    vec4 low = texture2D(secondImage, lookupTileOrigin(floor(blue)) + inside);
    vec4 high = texture2D(secondImage, lookupTileOrigin(ceil(blue)) + inside);
    gl_FragColor = vec4(mix(low, high, fract(blue)).rgb, c.a);
}
