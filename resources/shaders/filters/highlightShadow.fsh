// Highlights and shadows. L = dot(rgb, (0.3, 0.3, 0.3)), S = shadows (0..1), H = highlights (0..1):
//   sh = clamp(L^(1/(S+1)) - 0.76 L^(2/(S+1)) - L, 0, 1)
//   hi = clamp(1 - ((1-L)^(1/(2-H)) - 0.8 (1-L)^(2/(2-H))) - L, -1, 0)
//   rgb' = (L + sh + hi) * rgb / L
// Alpha kept. L = 0 (black) stays black instead of dividing by zero. S = 0 and H = 1 change
// nothing.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float shadows;
uniform float highlights;

vec4 filterPixel(vec4 c) {
    float luminance = dot(c.rgb, vec3(0.3));
    if (luminance <= 0.0) {
        return vec4(0.0, 0.0, 0.0, c.a);
    }
    float shadow = clamp(pow(luminance, 1.0 / (shadows + 1.0)) - 0.76 * pow(luminance, 2.0 / (shadows + 1.0)) -
                             luminance,
                         0.0, 1.0);
    float inverse = max(1.0 - luminance, 0.0);
    float highlight = clamp(1.0 - (pow(inverse, 1.0 / (2.0 - highlights)) -
                                   0.8 * pow(inverse, 2.0 / (2.0 - highlights))) -
                                luminance,
                            -1.0, 0.0);
    return vec4((luminance + shadow + highlight) * c.rgb / luminance, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
