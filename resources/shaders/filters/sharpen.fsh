// Sharpen: rgb' = c * (1 + 4k) - k * (left + right + top + bottom), k = sharpness, the
// neighbours one pixel away (the edge pixel repeats beyond the edge). Alpha: the centre's.
// texelSize is one pixel in texture units.
precision highp float;
precision highp sampler2D;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float sharpness;
uniform vec2 texelSize;

vec4 filterPixel(vec4 c) {
    vec3 left = texture2D(sourceImage, texCoord - vec2(texelSize.x, 0.0)).rgb;
    vec3 right = texture2D(sourceImage, texCoord + vec2(texelSize.x, 0.0)).rgb;
    vec3 top = texture2D(sourceImage, texCoord - vec2(0.0, texelSize.y)).rgb;
    vec3 bottom = texture2D(sourceImage, texCoord + vec2(0.0, texelSize.y)).rgb;
    vec3 rgb = c.rgb * (1.0 + 4.0 * sharpness) - sharpness * (left + right + top + bottom);
    return vec4(rgb, c.a);
}

void main() {
    gl_FragColor = filterPixel(texture2D(sourceImage, texCoord));
}
