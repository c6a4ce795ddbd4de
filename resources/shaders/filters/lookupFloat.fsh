// Lookup-table filter over a 16-bit copy of the table (see lookup.fsh for the layout).
// For a colour c: beta = c.b * 63; the tiles q1 = floor(beta) and q2 = q1 + 1 (at most 63)
// sit at tile(q) = (q mod 8, floor(q / 8)); each is read bilinearly at
//   pos(q) = tile(q) * 0.125 + 0.5 / 512 + (0.125 - 1 / 512) * (c.r, c.g)
// and the two reads are mixed by beta - q1 (q2 weighs nothing when beta is whole, so this
// equals reading ceil(beta)). The result keeps c's alpha. The copy holds every level
// exactly and the texture unit filters it in float, so a bilinear read is as precise as
// reading the four texels here.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D secondImage;

vec4 filterPixel(vec4 c) {
    float blue = c.b * 63.0;
    float q1 = floor(blue);
    float q2 = min(q1 + 1.0, 63.0);
    vec2 inside = vec2(0.5 / 512.0) + (0.125 - 1.0 / 512.0) * c.rg;
    float row1 = floor(q1 * 0.125);
    float row2 = floor(q2 * 0.125);
    vec3 low = texture2D(secondImage, vec2(q1 - row1 * 8.0, row1) * 0.125 + inside).rgb;
    vec3 high = texture2D(secondImage, vec2(q2 - row2 * 8.0, row2) * 0.125 + inside).rgb;
    return vec4(mix(low, high, blue - q1), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
