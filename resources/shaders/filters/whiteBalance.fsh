// White balance, in YIQ with the proper matrices:
//   YIQ = M1 rgb, M1 rows (0.299, 0.587, 0.114), (0.596, -0.274, -0.322), (0.211, -0.523, 0.312)
//   Q := clamp(Q + tint * 0.05226, -0.5226, 0.5226)        (tint = the tint setting / 100)
//   rgb1 = M2 YIQ, M2 rows (1, 0.956, 0.621), (1, -0.272, -0.647), (1, -1.106, 1.703)
// so a tint moves the colour along Q: rgb along (0.621, -0.647, 1.703).
// Warmth: an overlay with w = (0.93, 0.54, 0.0), per channel
//   p = 2 rgb1 w where rgb1 < 0.5, else 1 - 2 (1 - rgb1)(1 - w)
// and rgb' = mix(rgb1, p, temperature), where temperature comes from the setting T in
// kelvin: 0.0004 (T - 5000) below 5000, else 0.00006 (T - 5000); a negative value moves away
// from warm. Alpha kept. (A GLSL mat3 is filled by columns; `v * m` multiplies by the
// matrix whose rows are the columns given, so the rows above are written as given.)
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float temperature;
uniform float tint;

const mat3 rgbToYiq = mat3(0.299, 0.587, 0.114, 0.596, -0.274, -0.322, 0.211, -0.523, 0.312);
const mat3 yiqToRgb = mat3(1.0, 0.956, 0.621, 1.0, -0.272, -0.647, 1.0, -1.106, 1.703);
const vec3 warmFilter = vec3(0.93, 0.54, 0.0);

vec4 filterPixel(vec4 c) {
    vec3 yiq = c.rgb * rgbToYiq;
    yiq.b = clamp(yiq.b + tint * 0.05226, -0.5226, 0.5226);
    vec3 rgb = yiq * yiqToRgb;
    vec3 lower = 2.0 * rgb * warmFilter;
    vec3 upper = 1.0 - 2.0 * (1.0 - rgb) * (1.0 - warmFilter);
    vec3 overlay = mix(upper, lower, vec3(lessThan(rgb, vec3(0.5))));
    return vec4(mix(rgb, overlay, temperature), c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
