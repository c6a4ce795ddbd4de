// Copies a texture, optionally turning it grey or turning a mask into brush coverage.
//
// drawingMode 0: the sampled colour unchanged (byte-exact copy).
// drawingMode 1: grey, Y = (77 R + 150 G + 29 B + 128) / 256 on the stored (premultiplied)
//                bytes, alpha kept. The weights sum to 1, so the grey of a premultiplied colour
//                is the premultiplied grey of the straight colour.
// drawingMode 2: mask to brush coverage. The mask's grey level v (straight colour, the same
//                weights 77, 150, 29 / 256; a fully transparent texel counts as background, v = 1) gives
//                coverage c = 1 - v: the subject is dark (0) and gets full coverage, the
//                light background none. The output is premultiplied white of alpha c, the
//                same form the brush stamps leave in the brush layer.
precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform int drawingMode;

const vec3 kLuma = vec3(77.0, 150.0, 29.0) / 256.0;

// The grey byte of a colour read from an 8-bit texture: (77 R + 150 G + 29 B + 128) / 256
// on the bytes, rounded down; every step is exact in single precision, so the GPU and a CPU
// agree to the bit.
float greyLevel(vec3 c) {
    vec3 bytes = floor(c * 255.0 + 0.5);
    return floor(dot(bytes, vec3(77.0, 150.0, 29.0)) / 256.0 + 0.5) / 255.0;
}

void main() {
    vec4 c = texture2D(inputImageTexture, textureCoordinate);
    if (drawingMode == 1) {
        gl_FragColor = vec4(vec3(greyLevel(c.rgb)), c.a);
    } else if (drawingMode == 2) {
        float v = c.a > 0.0 ? clamp(dot(c.rgb, kLuma) / c.a, 0.0, 1.0) : 1.0;
        float coverage = 1.0 - v;
        gl_FragColor = vec4(coverage);
    } else {
        gl_FragColor = c;
    }
}
