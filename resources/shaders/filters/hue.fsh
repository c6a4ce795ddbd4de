// Hue: a rotation of the chroma in YIQ.
//   Y = dot(rgb, (0.299, 0.587, 0.114))
//   I = dot(rgb, (0.595716, -0.274453, -0.321263))
//   Q = dot(rgb, (0.211456, -0.522591, 0.31135))
//   h' = atan2(Q, I) - hueAdjust (radians: the hue in degrees mod 360); C = sqrt(I^2 + Q^2)
//   I' = C cos h', Q' = C sin h'
//   R = Y + 0.9563 I' + 0.6210 Q'; G = Y - 0.2721 I' - 0.6474 Q'; B = Y - 1.1070 I' + 1.7046 Q'
// Alpha kept. The round trip is only nearly exact, so the filter is bypassed at 0.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float hueAdjust;

vec4 filterPixel(vec4 c) {
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float i = dot(c.rgb, vec3(0.595716, -0.274453, -0.321263));
    float q = dot(c.rgb, vec3(0.211456, -0.522591, 0.31135));
    float chroma = sqrt(i * i + q * q);
    float angle = (chroma > 0.0 ? atan(q, i) : 0.0) - hueAdjust;
    i = chroma * cos(angle);
    q = chroma * sin(angle);
    vec3 rgb = vec3(y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q, y - 1.1070 * i + 1.7046 * q);
    return vec4(rgb, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
