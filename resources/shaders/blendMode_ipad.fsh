// Tablet variant: the same computation as the phone program (kept separate so a tablet
// build can tune precision or brush softness without touching phones).
// The working image after a stroke: out = mix(current, target, coverage), coverage being
// the brush layer's alpha (0 leaves the working image unchanged). All colours are
// premultiplied. Targets:
//   drawingMode 1: the photo itself (painting colour back);
//   drawingMode 0: the photo in grey, Y = (77 R + 150 G + 29 B + 128) / 256 on its bytes,
//       alpha kept (the grey of a fresh canvas);
//   drawingMode 2, recolorAlgo 0 "Multiply": photo.rgb x colorSelected.rgb, alpha kept;
//   drawingMode 2, recolorAlgo 1 "Replace": the colour's hue and saturation with the
//       photo's lightness: on straight colour, with Y = (77 R + 150 G + 29 B) / 256,
//       C = colour + (Y(photo) - Y(colour)), then
//       pulled toward its own grey until every channel lies in 0..1 (keeping Y), then
//       premultiplied by the photo's alpha.
precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D originalTexture;
uniform sampler2D currentTexture;
uniform sampler2D brushDrawnTexture;
uniform int drawingMode;
uniform int recolorAlgo;
uniform vec4 colorSelected;

const vec3 kLuma = vec3(77.0, 150.0, 29.0) / 256.0;

// The grey byte of a colour read from an 8-bit texture: (77 R + 150 G + 29 B + 128) / 256
// on the bytes, rounded down; every step is exact in single precision, so the GPU and a CPU
// agree to the bit.
float greyLevel(vec3 c) {
    vec3 bytes = floor(c * 255.0 + 0.5);
    return floor(dot(bytes, vec3(77.0, 150.0, 29.0)) / 256.0 + 0.5) / 255.0;
}

vec3 clipColor(vec3 c) {
    float l = dot(c, kLuma);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * (l / max(l - n, 1e-6));
    if (x > 1.0) c = l + (c - l) * ((1.0 - l) / max(x - l, 1e-6));
    return c;
}

void main() {
    vec4 photo = texture2D(originalTexture, textureCoordinate);
    vec4 current = texture2D(currentTexture, textureCoordinate);
    float coverage = texture2D(brushDrawnTexture, textureCoordinate).a;
    vec4 target;
    if (drawingMode == 1) {
        target = photo;
    } else if (drawingMode == 0) {
        target = vec4(vec3(greyLevel(photo.rgb)), photo.a);
    } else if (recolorAlgo == 0) {
        target = vec4(photo.rgb * colorSelected.rgb, photo.a);
    } else {
        vec3 straight = photo.a > 0.0 ? photo.rgb / photo.a : vec3(0.0);
        vec3 c = colorSelected.rgb + (dot(straight, kLuma) - dot(colorSelected.rgb, kLuma));
        target = vec4(clamp(clipColor(c), 0.0, 1.0) * photo.a, photo.a);
    }
    gl_FragColor = mix(current, target, coverage);
}
