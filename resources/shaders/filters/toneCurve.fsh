// Tone curve: each channel through its 256-entry table, out.r = table(r).r, out.g =
// table(g).g, out.b = table(b).b (alpha kept). curveTable is 256 x 1, read at texel centres
// with nearest filtering, so an 8-bit level maps exactly to its entry. The tables come from
// ToneCurve: the channel's curve, then the composite curve.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform sampler2D curveTable;

float toneCurveEntry(float level, int channel) {
    vec4 entry = texture2D(curveTable, vec2((floor(level * 255.0 + 0.5) + 0.5) / 256.0, 0.5));
    return channel == 0 ? entry.r : channel == 1 ? entry.g : entry.b;
}

vec4 filterPixel(vec4 c) {
    return vec4(toneCurveEntry(c.r, 0), toneCurveEntry(c.g, 1), toneCurveEntry(c.b, 2), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
