// Saturation: L = dot(rgb, (0.2125, 0.7154, 0.0721)); rgb' = L + saturation * (rgb - L)
// (alpha kept). 1 changes nothing, 0 gives grey.
precision highp float;
varying vec2 texCoord;
uniform sampler2D sourceImage;
uniform float saturation;

void main() {
    vec4 c = texture2D(sourceImage, texCoord);
    float luminance = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    gl_FragColor = vec4(mix(vec3(luminance), c.rgb, saturation), c.a);
}
