// Hue: a rotation of the chroma in YIQ.
//   Y = dot(rgb, (0.299, 0.587, 0.114))
//   I = dot(rgb, (0.595716, -0.274453, -0.321263))
//   Q = dot(rgb, (0.211456, -0.522591, 0.31135))
//   h' = atan2(Q, I) - hueAdjust (radians: the hue in degrees mod 360); C = sqrt(I^2 + Q^2)
//   I' = C cos h', Q' = C sin h'
//   R = Y + 0.9563 I' + 0.6210 Q'; G = Y - 0.2721 I' - 0.6474 Q'; B = Y - 1.1070 I' + 1.7046 Q'
// Alpha kept. The round trip is only nearly exact, so the filter is bypassed at 0.
// Worked out without angles, with a = atan2(Q, I), h = hueAdjust and
// hueRotation = (cos h, sin h): I' = C cos(a - h) = I cos h + Q sin h and
// Q' = C sin(a - h) = Q cos h - I sin h, so a pixel costs a few multiplications instead of
// an arc tangent, a cosine and a sine.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform vec2 hueRotation;

vec4 filterPixel(vec4 c) {
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float i = dot(c.rgb, vec3(0.595716, -0.274453, -0.321263));
    float q = dot(c.rgb, vec3(0.211456, -0.522591, 0.31135));
    float turnedI = i * hueRotation.x + q * hueRotation.y;
    float turnedQ = q * hueRotation.x - i * hueRotation.y;
    vec3 rgb = vec3(y + 0.9563 * turnedI + 0.6210 * turnedQ, y - 0.2721 * turnedI - 0.6474 * turnedQ,
                    y - 1.1070 * turnedI + 1.7046 * turnedQ);
    return vec4(rgb, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
