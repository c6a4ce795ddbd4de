// Lookup-table filter.
// secondImage is a 512 x 512 table: 8 x 8 tiles of 64 x 64; the tile number (row by row,
// from the top left) is the blue level 0..63, x inside a tile the red level, y (downward)
// the green level. For a colour c: beta = c.b * 63; the tiles q1 = floor(beta) and
// q2 = ceil(beta) sit at tile(q) = (q mod 8, floor(q / 8)); each is read bilinearly at
//   pos(q) = tile(q) * 0.125 + 0.5 / 512 + (0.125 - 1 / 512) * (c.r, c.g)
// and the two reads are mixed by fract(beta). The result keeps c's alpha; a table always
// applies at full strength.
// The bilinear reads are done here from the four texels at their exact centres: a texture
// unit's own filtering may keep only 8 bits of the weights and of the result, which loses a
// level on a tenth of the colours.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D secondImage;

// The table's texel (x, y) of a tile, x and y in 0..63, as its exact 8-bit levels.
vec3 lookupTexel(vec2 tile, vec2 xy) {
    return floor(texture2D(secondImage, (tile * 64.0 + xy + 0.5) / 512.0).rgb * 255.0 + 0.5) / 255.0;
}

// Tile q read bilinearly at (x, y) = 63 (c.r, c.g), in texels from the tile's first centre.
vec3 lookupTile(float q, vec2 position) {
    float row = floor(q / 8.0);
    vec2 tile = vec2(q - row * 8.0, row);
    vec2 low = floor(position);
    vec2 high = min(low + 1.0, 63.0);
    vec2 f = position - low;
    vec3 top = mix(lookupTexel(tile, low), lookupTexel(tile, vec2(high.x, low.y)), f.x);
    vec3 bottom = mix(lookupTexel(tile, vec2(low.x, high.y)), lookupTexel(tile, high), f.x);
    return mix(top, bottom, f.y);
}

vec4 filterPixel(vec4 c) {
    float blue = c.b * 63.0;
    vec2 position = c.rg * 63.0;
    vec3 low = lookupTile(floor(blue), position);
    vec3 high = lookupTile(ceil(blue), position);
    return vec4(mix(low, high, fract(blue)), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
