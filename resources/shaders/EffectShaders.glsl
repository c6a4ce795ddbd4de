// Shaders of the effect editors: the two vertex functions every drawer starts from, one
// fragment function per drawer and the mask inverter kernel.
//
// Colours are premultiplied (r, g, b, a) in 0..1. Masks are grey images with the subject
// dark (0) and the background light (255); m below is the mask's red channel and
// s = 1 - m is "how much subject" a pixel is.
//
// Formulas (pinned by CPU references in tests/effects):
//   basicDrawerFragment            out = src * value                       (value 1: exact copy)
//   maxBlendingMetalDrawerFragment out = mix(first, max(first, second), value)
//   doubleExpoDrawerFragment       premultiplied screen: out = b + o - b * o (rgb and alpha)
//                                  b is the subject cut-out (alpha 0 outside the subject), o the
//                                  placed overlay at its opacity, so the result is translucent
//                                  where neither covers. The editor shows it over white and a
//                                  saved picture is that same composite: out + (1 - out.a) * white,
//                                  opaque.
//   backgroundBlurFragment         out = image * s + blurred * (1 - s)
//   colorExtractMetalDrawerFragment L = dot(src.rgb, (0.299, 0.587, 0.114));
//                                  out = (L * c.rgb * c.a, src.a * c.a)   (c = the colour)
//   imageMaskingDrawerFragment     out = image * s                         (background cleared)
//   transformDrawFragment          out = src                               (placed by the matrix)
//   PhotoPopDrawerFragment         hsv of the unpremultiplied source; a pixel is kept (weight 1)
//                                  when its hue lies in [low, high] (wrapping through 0 when
//                                  low > high) and s >= saturationLimitLow and
//                                  v >= valueLimitLow. The weight falls smoothly to 0 over a
//                                  hue band of 0.04 outside the range, a saturation band of 0.1
//                                  under its floor and a value band of 0.04 under its floor
//                                  (smoothstep each, multiplied), so noise at a limit cannot
//                                  flip neighbours between colour and grey. Kept saturation:
//                                  s * (1 + amount * maxSaturationShift), at most 1; dropped:
//                                  s * (1 - k) with k = clamp(amount * 2, 0, 1), skin hues
//                                  (within w = skinHueTolerance / 360 * 0.1 of hue 0.07, round
//                                  the hue circle) losing half as much, the sparing fading out
//                                  from w to 2w (smoothstep). s' = mix(dropped, kept, weight).
//                                  Alpha kept.
//   maskedMetalDrawerFragment      out = image * s                         (subject kept)
//   overlayDrawerFragment          t = s * c.a; out = (mix(rgb, c.rgb * a, t), a)
//   maskDrawerFragment             out = (c.rgb, c.a * brush.a); blending lays it over the mask
//   imageInverter (kernel)         unpremultiply, invert the colour, premultiply again:
//                                  for opaque texels out = (1 - r, 1 - g, 1 - b, a) exactly.

// @vertex vertex_func
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    texCoord = texCoordIn;
}

// @vertex vertex_func_transform
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;
layout(std140, binding = 2) uniform Transform {
    mat4 transform;
};
out vec2 texCoord;
void main() {
    gl_Position = transform * vec4(position, 0.0, 1.0);
    texCoord = texCoordIn;
}

// @fragment basicDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform Value {
    float value;
};
void main() {
    color = texture(source, texCoord) * value;
}

// @fragment maxBlendingMetalDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D first;
layout(binding = 1) uniform sampler2D second;
layout(std140, binding = 2) uniform Value {
    float value;
};
void main() {
    vec4 a = texture(first, texCoord);
    vec4 b = texture(second, texCoord);
    color = mix(a, max(a, b), value);
}

// @fragment doubleExpoDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D base;
layout(binding = 1) uniform sampler2D overlay;
void main() {
    vec4 b = texture(base, texCoord);
    vec4 o = texture(overlay, texCoord);
    color = b + o - b * o;
}

// @fragment backgroundBlurFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D image;
layout(binding = 1) uniform sampler2D blurred;
layout(binding = 2) uniform sampler2D mask;
void main() {
    float s = 1.0 - texture(mask, texCoord).r;
    color = texture(image, texCoord) * s + texture(blurred, texCoord) * (1.0 - s);
}

// @fragment colorExtractMetalDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 2) uniform Extract {
    vec4 extractColor;
};
void main() {
    vec4 src = texture(source, texCoord);
    float l = dot(src.rgb, vec3(0.299, 0.587, 0.114));
    color = vec4(l * extractColor.rgb * extractColor.a, src.a * extractColor.a);
}

// @fragment imageMaskingDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D image;
layout(binding = 1) uniform sampler2D mask;
void main() {
    color = texture(image, texCoord) * (1.0 - texture(mask, texCoord).r);
}

// @fragment transformDrawFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
void main() {
    color = texture(source, texCoord);
}

// @fragment PhotoPopDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform EffectAmount { float effectAmount; };
layout(std140, binding = 1) uniform SkinHueTolerance { float skinHueTolerance; };
layout(std140, binding = 2) uniform MaxSaturationShift { float maxSaturationShift; };
layout(std140, binding = 3) uniform HueLimitLow { float hueLimitLow; };
layout(std140, binding = 4) uniform HueLimitHigh { float hueLimitHigh; };
layout(std140, binding = 5) uniform SaturationLimitLow { float saturationLimitLow; };
layout(std140, binding = 6) uniform ValueLimitLow { float valueLimitLow; };

vec3 rgb2hsv(vec3 c) {
    float mx = max(c.r, max(c.g, c.b));
    float mn = min(c.r, min(c.g, c.b));
    float d = mx - mn;
    float h = 0.0;
    if (d > 0.0) {
        if (mx == c.r)
            h = mod((c.g - c.b) / d, 6.0);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0;
        else
            h = (c.r - c.g) / d + 4.0;
        h /= 6.0;
    }
    float s = mx > 0.0 ? d / mx : 0.0;
    return vec3(h, s, mx);
}

vec3 hsv2rgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

void main() {
    vec4 src = texture(source, texCoord);
    if (src.a <= 0.0) {
        color = src;
        return;
    }
    vec3 hsv = rgb2hsv(src.rgb / src.a);
    // How far the hue lies outside the kept range, round the hue circle (0 inside).
    float outside;
    if (hueLimitLow <= hueLimitHigh ? (hsv.x >= hueLimitLow && hsv.x <= hueLimitHigh)
                                    : (hsv.x >= hueLimitLow || hsv.x <= hueLimitHigh)) {
        outside = 0.0;
    } else {
        float below = abs(hsv.x - hueLimitLow), above = abs(hsv.x - hueLimitHigh);
        outside = min(min(below, 1.0 - below), min(above, 1.0 - above));
    }
    float kept = (1.0 - smoothstep(0.0, 0.04, outside)) *
                 smoothstep(saturationLimitLow - 0.1, saturationLimitLow, hsv.y) *
                 smoothstep(valueLimitLow - 0.04, valueLimitLow, hsv.z);
    float boosted = min(1.0, hsv.y * (1.0 + effectAmount * maxSaturationShift));
    float k = clamp(effectAmount * 2.0, 0.0, 1.0);
    // Skin hues are spared half the loss. Hue is a circle, so the distance to the skin hue
    // goes both ways round; the sparing fades out over a second band width instead of
    // stopping at once, so reds on either side of hue 0 (noise in dark reds flips them) are
    // treated alike rather than striped half red, half grey.
    float skinWidth = skinHueTolerance / 360.0 * 0.1;
    float around = abs(hsv.x - 0.07);
    float distance = min(around, 1.0 - around);
    float spared = 1.0 - smoothstep(skinWidth, 2.0 * skinWidth, distance);
    k *= 1.0 - 0.5 * spared;
    float s = mix(hsv.y * (1.0 - k), boosted, kept);
    color = vec4(hsv2rgb(vec3(hsv.x, s, hsv.z)) * src.a, src.a);
}

// @fragment maskedMetalDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D image;
layout(binding = 1) uniform sampler2D mask;
void main() {
    color = texture(image, texCoord) * (1.0 - texture(mask, texCoord).r);
}

// @fragment overlayDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D image;
layout(binding = 1) uniform sampler2D mask;
layout(std140, binding = 0) uniform Overlay {
    vec4 overlayColor;
};
void main() {
    vec4 c = texture(image, texCoord);
    float t = (1.0 - texture(mask, texCoord).r) * overlayColor.a;
    color = vec4(mix(c.rgb, overlayColor.rgb * c.a, t), c.a);
}

// @fragment maskDrawerFragment
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D brush;
layout(std140, binding = 0) uniform Mode {
    vec4 modeColor;
};
void main() {
    color = vec4(modeColor.rgb, modeColor.a * texture(brush, texCoord).a);
}

// @kernel imageInverter
layout(rgba8, binding = 0) readonly uniform image2D inTexture;
layout(rgba8, binding = 1) writeonly uniform image2D outTexture;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(outTexture);
    if (p.x >= size.x || p.y >= size.y)
        return;
    vec4 c = imageLoad(inTexture, p);
    vec3 inverted = c.a > 0.0 ? (vec3(1.0) - c.rgb / c.a) * c.a : vec3(0.0);
    imageStore(outTexture, p, vec4(inverted, c.a));
}
