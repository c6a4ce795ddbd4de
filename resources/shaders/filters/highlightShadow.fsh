// Highlights and shadows. L = dot(rgb, (0.3, 0.3, 0.3)), S = shadows (0..1), H = highlights (0..1):
//   sh = clamp(L^(1/(S+1)) - 0.76 L^(2/(S+1)) - L, 0, 1)
//   hi = clamp(1 - ((1-L)^(1/(2-H)) - 0.8 (1-L)^(2/(2-H))) - L, -1, 0)
//   rgb' = (L + sh + hi) * rgb / L
// Alpha kept. L = 0 (black) stays black instead of dividing by zero. S = 0 and H = 1 change
// nothing. The exponents 1/(S+1) and 1/(2-H) are the uniforms `shadowExponent` and
// `highlightExponent`, worked out once per change instead of once per pixel.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float shadowExponent;
uniform float highlightExponent;

vec4 filterPixel(vec4 c) {
    float luminance = dot(c.rgb, vec3(0.3));
    if (luminance <= 0.0) {
        return vec4(0.0, 0.0, 0.0, c.a);
    }
    // x^(2/k) is the square of x^(1/k): two powers a pixel instead of four.
    float shadowPower = pow(luminance, shadowExponent);
    float shadow = clamp(shadowPower - 0.76 * shadowPower * shadowPower - luminance, 0.0, 1.0);
    float highlightPower = pow(max(1.0 - luminance, 0.0), highlightExponent);
    float highlight =
        clamp(1.0 - (highlightPower - 0.8 * highlightPower * highlightPower) - luminance, -1.0, 0.0);
    return vec4((luminance + shadow + highlight) * c.rgb / luminance, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
