#include "platform/graphics/ColourManagement.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::graphics {

namespace {

// A matrix-shaper RGB profile (nearly every photo's: the wide-gamut phone profiles, the
// editors' RGB spaces, the ones built from primaries and a transfer curve) converted by hand:
// the profile's curves by table, one matrix from its primaries to sRGB's, sRGB's encoding by
// table. The colour engine's own 8-bit transform of such a profile costs several times the
// decode; this is the same maths, made from what the engine read of the profile.
struct MatrixShaper {
    // Fine enough that a step of the table moves the steepest part of sRGB's curve (next to
    // black) by well under a level.
    static constexpr int kEncodeSteps = 8192;
    float toLinear[3][256]; // by channel: R, G, B
    // Linear source RGB to linear sRGB, scaled to the encoding table's index.
    float matrix[3][3];
    // Three more than the steps: the eight-pixel path may read four bytes at each index.
    std::uint8_t encode[kEncodeSteps + 4];
    // Each curve as eight cubics in the stored value (one for each 32 values: coefficient k
    // of piece i at [channel][k][i]), when they give every one of its 256 values closely.
    bool fitted = false;
    float pieces[3][4][8] = {};

    void convert(std::uint8_t* pixels, int width, int height, std::size_t stride) const;

    // One pixel at a time, by the tables.
    void convertNarrow(std::uint8_t* pixels, int width, int height, std::size_t stride) const {
        const float* const lr = toLinear[0];
        const float* const lg = toLinear[1];
        const float* const lb = toLinear[2];
        const float m00 = matrix[0][0], m01 = matrix[0][1], m02 = matrix[0][2];
        const float m10 = matrix[1][0], m11 = matrix[1][1], m12 = matrix[1][2];
        const float m20 = matrix[2][0], m21 = matrix[2][1], m22 = matrix[2][2];
        const auto index = [](float v) {
            return static_cast<int>(std::min(std::max(v, 0.0f), float(kEncodeSteps)) + 0.5f);
        };
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = pixels + std::size_t(y) * stride;
            for (int x = 0; x < width; ++x, p += 4) {
                const float r = lr[p[2]], g = lg[p[1]], b = lb[p[0]];
                const int ri = index(m00 * r + m01 * g + m02 * b);
                const int gi = index(m10 * r + m11 * g + m12 * b);
                const int bi = index(m20 * r + m21 * g + m22 * b);
                p[0] = encode[bi];
                p[1] = encode[gi];
                p[2] = encode[ri];
            }
        }
    }

    // Fits the pieces to the curves' tables; sets `fitted` when every value is met within a
    // small fraction of a level.
    void fit() {
        for (int c = 0; c < 3; ++c)
            for (int piece = 0; piece < 8; ++piece) {
                // Least squares over the piece's 32 values, in t = (value - first) / 31.
                double a[4][5] = {};
                for (int i = 0; i < 32; ++i) {
                    const double t = i / 31.0, y = toLinear[c][piece * 32 + i];
                    double powers[7] = {1, t, t * t, t * t * t, t * t * t * t, 0, 0};
                    powers[5] = powers[4] * t;
                    powers[6] = powers[5] * t;
                    for (int r = 0; r < 4; ++r) {
                        for (int k = 0; k < 4; ++k)
                            a[r][k] += powers[r + k];
                        a[r][4] += y * powers[r];
                    }
                }
                for (int i = 0; i < 4; ++i) {
                    int pivot = i;
                    for (int r = i + 1; r < 4; ++r)
                        if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) pivot = r;
                    std::swap(a[i], a[pivot]);
                    if (!(std::fabs(a[i][i]) > 1e-12)) return;
                    for (int r = 0; r < 4; ++r) {
                        if (r == i) continue;
                        const double f = a[r][i] / a[i][i];
                        for (int k = i; k < 5; ++k)
                            a[r][k] -= f * a[i][k];
                    }
                }
                for (int k = 0; k < 4; ++k)
                    pieces[c][k][piece] = static_cast<float>(a[k][4] / a[k][k]);
                for (int i = 0; i < 32; ++i) {
                    const float t = static_cast<float>(i) / 31;
                    const float* q[4] = {&pieces[c][0][piece], &pieces[c][1][piece], &pieces[c][2][piece],
                                         &pieces[c][3][piece]};
                    const float v = ((*q[3] * t + *q[2]) * t + *q[1]) * t + *q[0];
                    // Next to black a linear step of 1e-4 moves sRGB by a third of a level.
                    if (!(std::fabs(v - toLinear[c][piece * 32 + i]) <= 1e-4f)) return;
                }
            }
        fitted = true;
    }
};

#if defined(__x86_64__)
// Eight pixels at a time with AVX2: the curves by their cubic pieces (or, when they have none,
// by gathers from the tables), the matrix, and sRGB's encoding by formula (an exponent's table
// and a cubic, within 0.03 of a level) rather than by table. About four times the one-pixel
// loop's speed, which is what lets a tagged photo's decode come near an untagged one's. It may
// differ from the one-pixel loop by a level.
struct Wide {
    __m256 m[3][3]; // in linear units
    __m256 pieces[3][4];
    const float* linear[3];
    bool fitted;
    __m256 scaleLow, scaleHigh; // 255 x 1.055 x 2^(e / 2.4), for the exponents -9 to 6
};

// Linear [0, 1] into sRGB levels, rounded: below 0.0031308 sRGB is linear; above, it is
// 1.055 x^(1 / 2.4) - 0.055, and x = 2^e m with m in [1, 2) gives x^(1 / 2.4) =
// 2^(e / 2.4) m^(1 / 2.4), the first by table, the second by a cubic in m.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i encodeSrgb(const Wide& w, __m256 x) {
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127 - 9));
    const __m256 m = _mm256_castsi256_ps(_mm256_or_si256(
        _mm256_and_si256(bits, _mm256_set1_epi32(0x007FFFFF)), _mm256_set1_epi32(0x3F800000)));
    const __m256 scale =
        _mm256_blendv_ps(_mm256_permutevar8x32_ps(w.scaleLow, e), _mm256_permutevar8x32_ps(w.scaleHigh, e),
                         _mm256_castsi256_ps(_mm256_slli_epi32(e, 28)));
    const __m256 root = _mm256_fmadd_ps(
        _mm256_fmadd_ps(_mm256_fmadd_ps(_mm256_set1_ps(0.023732815f), m, _mm256_set1_ps(-0.17331086f)), m,
                        _mm256_set1_ps(0.68860106f)),
        m, _mm256_set1_ps(0.46108379f));
    const __m256 curve = _mm256_fmsub_ps(scale, root, _mm256_set1_ps(0.055f * 255));
    const __m256 straight = _mm256_mul_ps(x, _mm256_set1_ps(12.92f * 255));
    const __m256 y =
        _mm256_blendv_ps(curve, straight, _mm256_cmp_ps(x, _mm256_set1_ps(0.0031308f), _CMP_LE_OQ));
    return _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(y, _mm256_setzero_ps()), _mm256_set1_ps(255)));
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256 linearOf(const Wide& w, int c,
                                                                          __m256i value) {
    if (!w.fitted) return _mm256_i32gather_ps(w.linear[c], value, 4);
    const __m256i piece = _mm256_srli_epi32(value, 5);
    const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(value, _mm256_set1_epi32(31))),
                                   _mm256_set1_ps(1.0f / 31));
    const __m256 k3 = _mm256_permutevar8x32_ps(w.pieces[c][3], piece);
    const __m256 k2 = _mm256_permutevar8x32_ps(w.pieces[c][2], piece);
    const __m256 k1 = _mm256_permutevar8x32_ps(w.pieces[c][1], piece);
    const __m256 k0 = _mm256_permutevar8x32_ps(w.pieces[c][0], piece);
    return _mm256_fmadd_ps(_mm256_fmadd_ps(_mm256_fmadd_ps(k3, t, k2), t, k1), t, k0);
}

// The sRGB encoding's scale at each power of two the vector paths look up, worked out once.
const std::array<float, 16>& encodeScales() {
    static const std::array<float, 16> scales = [] {
        std::array<float, 16> out{};
        for (int i = 0; i < 16; ++i)
            out[std::size_t(i)] = static_cast<float>(255 * 1.055 * std::pow(2.0, (i - 9) / 2.4));
        return out;
    }();
    return scales;
}

__attribute__((target("avx2,fma"), always_inline)) inline void convertEight(const Wide& w, std::uint8_t* p) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256 b = linearOf(w, 2, _mm256_and_si256(v, low));
    const __m256 g = linearOf(w, 1, _mm256_and_si256(_mm256_srli_epi32(v, 8), low));
    const __m256 r = linearOf(w, 0, _mm256_and_si256(_mm256_srli_epi32(v, 16), low));
    __m256i out = _mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    for (int row = 0; row < 3; ++row) {
        __m256 x =
            _mm256_fmadd_ps(w.m[row][0], r, _mm256_fmadd_ps(w.m[row][1], g, _mm256_mul_ps(w.m[row][2], b)));
        x = _mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), _mm256_set1_ps(1));
        out = _mm256_or_si256(out, _mm256_slli_epi32(encodeSrgb(w, x), 16 - 8 * row));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
}

__attribute__((target("avx2,fma"))) void convertWide(const MatrixShaper& shaper, std::uint8_t* pixels,
                                                     int width, int height, std::size_t stride) {
    Wide w;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            w.m[i][j] = _mm256_set1_ps(shaper.matrix[i][j] / MatrixShaper::kEncodeSteps);
    for (int c = 0; c < 3; ++c) {
        w.linear[c] = shaper.toLinear[c];
        for (int k = 0; k < 4; ++k)
            w.pieces[c][k] = _mm256_loadu_ps(shaper.pieces[c][k]);
    }
    w.fitted = shaper.fitted;
    const auto& scales = encodeScales();
    w.scaleLow = _mm256_loadu_ps(scales.data());
    w.scaleHigh = _mm256_loadu_ps(scales.data() + 8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * stride;
        int x = 0;
        for (; x + 8 <= width; x += 8, p += 32)
            convertEight(w, p);
        if (x < width) {
            // The last few pixels through the same path, so a pixel's result never depends
            // on where its row ends.
            alignas(32) std::uint8_t rest[32] = {};
            const std::size_t n = std::size_t(width - x) * 4;
            std::memcpy(rest, p, n);
            convertEight(w, rest);
            std::memcpy(p, rest, n);
        }
    }
}

// Sixteen pixels at a time with AVX-512: the eight-pixel loop's operations in the same order,
// so the same bytes, at half the instructions. The conversion runs beside the decode, on cores
// the decoder shares with everything else, so what it costs in all is what it takes from the
// decode.
struct Widest {
    __m512 m[3][3];
    __m512 pieces[3][4]; // the eight pieces in the low lanes
    const float* linear[3];
    bool fitted;
    __m512 scales; // 255 x 1.055 x 2^(e / 2.4), for the exponents -9 to 6
};

__attribute__((target("avx512f"), always_inline)) inline __m512i encodeSrgb16(const Widest& w, __m512 x) {
    const __m512i bits = _mm512_castps_si512(x);
    const __m512i e = _mm512_sub_epi32(_mm512_srli_epi32(bits, 23), _mm512_set1_epi32(127 - 9));
    const __m512 m = _mm512_castsi512_ps(_mm512_or_si512(
        _mm512_and_si512(bits, _mm512_set1_epi32(0x007FFFFF)), _mm512_set1_epi32(0x3F800000)));
    const __m512 scale = _mm512_permutexvar_ps(e, w.scales);
    const __m512 root = _mm512_fmadd_ps(
        _mm512_fmadd_ps(_mm512_fmadd_ps(_mm512_set1_ps(0.023732815f), m, _mm512_set1_ps(-0.17331086f)), m,
                        _mm512_set1_ps(0.68860106f)),
        m, _mm512_set1_ps(0.46108379f));
    const __m512 curve = _mm512_fmsub_ps(scale, root, _mm512_set1_ps(0.055f * 255));
    const __m512 straight = _mm512_mul_ps(x, _mm512_set1_ps(12.92f * 255));
    const __m512 y =
        _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, _mm512_set1_ps(0.0031308f), _CMP_LE_OQ), curve, straight);
    return _mm512_cvtps_epi32(_mm512_min_ps(_mm512_max_ps(y, _mm512_setzero_ps()), _mm512_set1_ps(255)));
}

__attribute__((target("avx512f"), always_inline)) inline __m512 linearOf16(const Widest& w, int c,
                                                                           __m512i value) {
    if (!w.fitted) return _mm512_i32gather_ps(value, w.linear[c], 4);
    const __m512i piece = _mm512_srli_epi32(value, 5);
    const __m512 t = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(value, _mm512_set1_epi32(31))),
                                   _mm512_set1_ps(1.0f / 31));
    const __m512 k3 = _mm512_permutexvar_ps(piece, w.pieces[c][3]);
    const __m512 k2 = _mm512_permutexvar_ps(piece, w.pieces[c][2]);
    const __m512 k1 = _mm512_permutexvar_ps(piece, w.pieces[c][1]);
    const __m512 k0 = _mm512_permutexvar_ps(piece, w.pieces[c][0]);
    return _mm512_fmadd_ps(_mm512_fmadd_ps(_mm512_fmadd_ps(k3, t, k2), t, k1), t, k0);
}

__attribute__((target("avx512f"), always_inline)) inline __m512i convertSixteen(const Widest& w, __m512i v) {
    const __m512i low = _mm512_set1_epi32(0xFF);
    const __m512 b = linearOf16(w, 2, _mm512_and_si512(v, low));
    const __m512 g = linearOf16(w, 1, _mm512_and_si512(_mm512_srli_epi32(v, 8), low));
    const __m512 r = linearOf16(w, 0, _mm512_and_si512(_mm512_srli_epi32(v, 16), low));
    __m512i out = _mm512_and_si512(v, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
    for (int row = 0; row < 3; ++row) {
        __m512 x =
            _mm512_fmadd_ps(w.m[row][0], r, _mm512_fmadd_ps(w.m[row][1], g, _mm512_mul_ps(w.m[row][2], b)));
        x = _mm512_min_ps(_mm512_max_ps(x, _mm512_setzero_ps()), _mm512_set1_ps(1));
        out = _mm512_or_si512(out, _mm512_slli_epi32(encodeSrgb16(w, x), 16 - 8 * row));
    }
    return out;
}

__attribute__((target("avx512f"))) void convertWidest(const MatrixShaper& shaper, std::uint8_t* pixels,
                                                      int width, int height, std::size_t stride) {
    Widest w;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            w.m[i][j] = _mm512_set1_ps(shaper.matrix[i][j] / MatrixShaper::kEncodeSteps);
    for (int c = 0; c < 3; ++c) {
        w.linear[c] = shaper.toLinear[c];
        for (int k = 0; k < 4; ++k)
            w.pieces[c][k] = _mm512_castps256_ps512(_mm256_loadu_ps(shaper.pieces[c][k]));
    }
    w.fitted = shaper.fitted;
    w.scales = _mm512_loadu_ps(encodeScales().data());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * stride;
        int x = 0;
        for (; x + 16 <= width; x += 16, p += 64)
            _mm512_storeu_si512(p, convertSixteen(w, _mm512_loadu_si512(p)));
        if (x < width) {
            // The last few pixels through the same path, so a pixel's result never depends
            // on where its row ends.
            const __mmask16 rest = static_cast<__mmask16>((1u << (width - x)) - 1);
            _mm512_mask_storeu_epi32(p, rest, convertSixteen(w, _mm512_maskz_loadu_epi32(rest, p)));
        }
    }
}

std::atomic<int> g_widestLoop{16};

int widestLoop() {
    static const int widest = __builtin_cpu_supports("avx512f")                                 ? 16
                              : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 8
                                                                                                : 1;
    return std::min(widest, g_widestLoop.load(std::memory_order_relaxed));
}
#endif

void MatrixShaper::convert(std::uint8_t* pixels, int width, int height, std::size_t stride) const {
#if defined(__x86_64__)
    const int loop = widestLoop();
    if (loop >= 16) {
        convertWidest(*this, pixels, width, height, stride);
        return;
    }
    if (loop >= 8) {
        convertWide(*this, pixels, width, height, stride);
        return;
    }
#endif
    convertNarrow(pixels, width, height, stride);
}

// A grey profile's transform is a function of one byte: its 256 results, taken from the
// engine's own transform, are the whole of it.
struct GreyTable {
    std::uint8_t bgr[256][3];

    void convert(std::uint8_t* pixels, int width, int height, std::size_t stride) const {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = pixels + std::size_t(y) * stride;
            for (int x = 0; x < width; ++x, p += 4) {
                const std::uint8_t* out = bgr[p[0]];
                p[0] = out[0];
                p[1] = out[1];
                p[2] = out[2];
            }
        }
    }
};

} // namespace

struct ColourConversion::Transform {
    cmsHTRANSFORM handle = nullptr;
    bool cmyk = false;
    std::unique_ptr<MatrixShaper> matrixShaper; // when set, used instead of the engine
    std::unique_ptr<GreyTable> grey;            // likewise
    ~Transform() {
        if (handle) cmsDeleteTransform(handle);
    }

    // BGRA rows in place.
    void convert(std::uint8_t* pixels, int width, int height, std::size_t stride) const {
        if (matrixShaper) {
            matrixShaper->convert(pixels, width, height, stride);
        } else if (grey) {
            grey->convert(pixels, width, height, stride);
        } else {
            const auto s = static_cast<cmsUInt32Number>(stride);
            cmsDoTransformLineStride(handle, pixels, pixels, static_cast<cmsUInt32Number>(width),
                                     static_cast<cmsUInt32Number>(height), s, s, 0, 0);
        }
    }
};

namespace {

// The colour engine's complaints are kept for the one log line of the decode that caused
// them; nothing is printed by the engine itself.
thread_local std::string t_engineMessage;

void engineMessage(cmsContext, cmsUInt32Number, const char* text) {
    if (t_engineMessage.empty() && text) t_engineMessage = text;
}

cmsContext engineContext() {
    static cmsContext context = [] {
        cmsContext c = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(c, engineMessage);
        return c;
    }();
    return context;
}

struct ProfileCloser {
    void operator()(void* profile) const {
        if (profile) cmsCloseProfile(profile);
    }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

struct CurveFree {
    void operator()(cmsToneCurve* curve) const {
        if (curve) cmsFreeToneCurve(curve);
    }
};
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveFree>;

constexpr Chromaticities kSrgbChromaticities{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool sameChromaticities(const Chromaticities& a, const Chromaticities& b) {
    const double t = 0.0015;
    return near(a.whiteX, b.whiteX, t) && near(a.whiteY, b.whiteY, t) && near(a.redX, b.redX, t) &&
           near(a.redY, b.redY, t) && near(a.greenX, b.greenX, t) && near(a.greenY, b.greenY, t) &&
           near(a.blueX, b.blueX, t) && near(a.blueY, b.blueY, t);
}

bool plausible(const Chromaticities& c) {
    for (double v : {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY})
        if (!(v >= 0 && v <= 1)) return false;
    return c.whiteY > 0 && c.redY > 0 && c.greenY > 0 && c.blueY > 0;
}

CurvePtr srgbCurve() {
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return CurvePtr(cmsBuildParametricToneCurve(engineContext(), 4, params));
}

ProfilePtr rgbProfile(const Chromaticities& c, cmsToneCurve* curve) {
    cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
    cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return ProfilePtr(cmsCreateRGBProfileTHR(engineContext(), &white, &primaries, curves));
}

// The app's working space, the destination of every conversion. Conversions are prepared on
// several threads at once, so each preparation makes its own (cheap next to a transform) and
// hands it down as `srgb`.
ProfilePtr workingSpace() {
    return ProfilePtr(cmsCreate_sRGBProfileTHR(engineContext()));
}

// Whether an RGB profile says what sRGB says (as most cameras' and editors' sRGB profiles,
// and the one the app writes, do): then the pixels are left exactly as decoded.
bool describesSrgb(cmsHPROFILE profile, cmsHPROFILE srgb) {
    if (static_cast<std::uint32_t>(cmsGetColorSpace(profile)) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    if (cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag)) return false;
    for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
        if (!a || !b || !near(a->X, b->X, 0.002) || !near(a->Y, b->Y, 0.002) || !near(a->Z, b->Z, 0.002))
            return false;
    }
    CurvePtr reference = srgbCurve();
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        if (!curve) return false;
        for (int i = 0; i <= 64; ++i) {
            const float x = static_cast<float>(i) / 64;
            if (!near(cmsEvalToneCurveFloat(curve, x), cmsEvalToneCurveFloat(reference.get(), x), 0.4 / 255))
                return false;
        }
    }
    return true;
}

const char* spaceName(std::uint32_t space) {
    switch (space) {
    case cmsSigRgbData:
        return "RGB";
    case cmsSigGrayData:
        return "grey";
    case cmsSigCmykData:
        return "CMYK";
    case cmsSigLabData:
        return "Lab";
    default:
        return "other";
    }
}

const char* sourceName(ColourSource source) {
    switch (source) {
    case ColourSource::Rgb:
        return "RGB";
    case ColourSource::Grey:
        return "grey";
    case ColourSource::Cmyk:
    case ColourSource::CmykInverted:
        return "CMYK";
    }
    return "RGB";
}

// What a prepared description gives: a transform, nothing to do, or a reason it is ignored.
struct Prepared {
    std::shared_ptr<const ColourConversion::Transform> transform;
    std::string problem;
};

// The hand conversion of an RGB profile the engine would convert through its primaries and
// curves alone; nullptr when it has tables for any intent (the engine then uses those) or its
// numbers are not usable.
std::unique_ptr<MatrixShaper> matrixShaperOf(cmsHPROFILE profile, cmsHPROFILE srgb) {
    if (!cmsIsMatrixShaper(profile)) return nullptr;
    for (cmsTagSignature tag :
         {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag})
        if (cmsIsTag(profile, tag)) return nullptr;
    // Both profiles' primaries, as the columns of their RGB to XYZ (D50) matrices: linear
    // source RGB goes to linear sRGB through the source's matrix and the inverse of sRGB's.
    // (Black point compensation changes nothing here: both blacks are zero.)
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                          cmsSigBlueColorantTag};
    double from[3][3], to[3][3];
    for (int c = 0; c < 3; ++c) {
        auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[c]));
        auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[c]));
        if (!a || !b) return nullptr;
        from[0][c] = a->X, from[1][c] = a->Y, from[2][c] = a->Z;
        to[0][c] = b->X, to[1][c] = b->Y, to[2][c] = b->Z;
    }
    const double det = to[0][0] * (to[1][1] * to[2][2] - to[1][2] * to[2][1]) -
                       to[0][1] * (to[1][0] * to[2][2] - to[1][2] * to[2][0]) +
                       to[0][2] * (to[1][0] * to[2][1] - to[1][1] * to[2][0]);
    if (!(std::fabs(det) > 1e-9)) return nullptr;
    double inverse[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cofactor of (j, i), over the determinant.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inverse[i][j] = (to[r0][c0] * to[r1][c1] - to[r0][c1] * to[r1][c0]) / det;
        }
    auto out = std::make_unique<MatrixShaper>();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += inverse[i][k] * from[k][j];
            v *= MatrixShaper::kEncodeSteps;
            // A profile's numbers are whatever its bytes say: only ordinary ones are used by hand.
            if (!(std::fabs(v) < 1e6)) return nullptr;
            out->matrix[i][j] = static_cast<float>(v);
        }
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[c]));
        if (!curve) return nullptr;
        for (int i = 0; i < 256; ++i) {
            const float v = cmsEvalToneCurveFloat(curve, static_cast<float>(i) / 255);
            if (!(std::fabs(v) < 1e6f)) return nullptr;
            out->toLinear[c][i] = v;
        }
    }
    auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag));
    CurvePtr encoding(srgbCurve ? cmsReverseToneCurve(srgbCurve) : nullptr);
    if (!encoding) return nullptr;
    std::fill(std::begin(out->encode), std::end(out->encode), std::uint8_t(255));
    for (int i = 0; i <= MatrixShaper::kEncodeSteps; ++i) {
        const float v =
            cmsEvalToneCurveFloat(encoding.get(), static_cast<float>(i) / MatrixShaper::kEncodeSteps);
        out->encode[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    out->fit();
    return out;
}

// The engine's transform of a grey profile, over all 256 greys.
std::unique_ptr<GreyTable> greyTableOf(cmsHTRANSFORM handle) {
    std::uint8_t in[256 * 4] = {}, out[256 * 4] = {};
    for (int i = 0; i < 256; ++i)
        in[i * 4] = static_cast<std::uint8_t>(i);
    cmsDoTransform(handle, in, out, 256);
    auto table = std::make_unique<GreyTable>();
    for (int i = 0; i < 256; ++i)
        std::copy(out + i * 4, out + i * 4 + 3, table->bgr[i]);
    return table;
}

Prepared transformFrom(cmsHPROFILE profile, ColourSource source, cmsHPROFILE srgb) {
    Prepared out;
    // A profile's header signatures are whatever its bytes say: they are held as numbers at
    // once, since a value lcms2's enumerations do not name is no valid value of them.
    const std::uint32_t space = static_cast<std::uint32_t>(cmsGetColorSpace(profile));
    const std::uint32_t kind = static_cast<std::uint32_t>(cmsGetDeviceClass(profile));
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        out.problem = "the profile is not a device profile";
        return out;
    }
    const bool cmyk = source == ColourSource::Cmyk || source == ColourSource::CmykInverted;
    const bool fits =
        cmyk ? space == cmsSigCmykData
             : space == cmsSigRgbData || (source == ColourSource::Grey && space == cmsSigGrayData);
    if (!fits) {
        out.problem = std::string("a ") + spaceName(space) + " profile on " + sourceName(source) + " pixels";
        return out;
    }
    if (space == cmsSigRgbData && describesSrgb(profile, srgb)) return out;
    cmsUInt32Number input = TYPE_BGRA_8;
    if (space == cmsSigGrayData) input = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
    if (source == ColourSource::Cmyk) input = TYPE_CMYK_8;
    if (source == ColourSource::CmykInverted) input = TYPE_CMYK_8_REV;
    t_engineMessage.clear();
    // No one-pixel cache: the same transform runs on several threads at once.
    cmsHTRANSFORM handle =
        cmsCreateTransformTHR(engineContext(), profile, input, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    if (!handle) {
        out.problem = "the colour engine refused the profile" +
                      (t_engineMessage.empty() ? std::string() : " (" + t_engineMessage + ")");
        return out;
    }
    auto transform = std::make_shared<ColourConversion::Transform>();
    transform->handle = handle;
    transform->cmyk = cmyk;
    if (space == cmsSigRgbData)
        transform->matrixShaper = matrixShaperOf(profile, srgb);
    else if (space == cmsSigGrayData)
        transform->grey = greyTableOf(handle);
    out.transform = std::move(transform);
    return out;
}

Prepared prepareIcc(const std::vector<std::uint8_t>& icc, ColourSource source, cmsHPROFILE srgb) {
    if (icc.size() > ColourDescription::kMaxProfileBytes) return {nullptr, "the profile is larger than 4 MB"};
    if (icc.size() < 128) return {nullptr, "the profile is truncated"};
    // The header's own size must match: a profile cut short is not read past its end.
    const std::uint32_t declared =
        (std::uint32_t(icc[0]) << 24) | (std::uint32_t(icc[1]) << 16) | (std::uint32_t(icc[2]) << 8) | icc[3];
    if (declared > icc.size()) return {nullptr, "the profile is truncated"};
    t_engineMessage.clear();
    ProfilePtr profile(
        cmsOpenProfileFromMemTHR(engineContext(), icc.data(), static_cast<cmsUInt32Number>(declared)));
    if (!profile)
        return {nullptr, "the colour engine refused the profile" +
                             (t_engineMessage.empty() ? std::string() : " (" + t_engineMessage + ")")};
    return transformFrom(profile.get(), source, srgb);
}

// A profile built from primaries and a transfer curve.
Prepared prepareBuilt(const Chromaticities& xy, cmsToneCurve* curve, ColourSource source, cmsHPROFILE srgb) {
    if (!plausible(xy)) return {nullptr, "the chromaticities are not possible"};
    if (!curve) return {nullptr, "the transfer curve could not be built"};
    ProfilePtr profile = rgbProfile(xy, curve);
    if (!profile) return {nullptr, "the colour engine refused the chromaticities"};
    return transformFrom(profile.get(), source, srgb);
}

Prepared prepareNclx(const ColourDescription::Coded& nclx, ColourSource source, cmsHPROFILE srgb) {
    if (source != ColourSource::Rgb && source != ColourSource::Grey) return {};
    CurvePtr curve;
    bool srgbTransfer = false;
    switch (nclx.transfer) {
    case 2:  // unspecified: sRGB assumed, as for an untagged picture
    case 13: // sRGB
    // The BT.709 family is a camera's encoding; pictures carrying it are shown with sRGB's
    // display curve, as viewers do.
    case 1:
    case 6:
    case 14:
    case 15:
        curve = srgbCurve();
        srgbTransfer = true;
        break;
    case 4:
        curve.reset(cmsBuildGamma(engineContext(), 2.2));
        break;
    case 5:
        curve.reset(cmsBuildGamma(engineContext(), 2.8));
        break;
    case 8:
        curve.reset(cmsBuildGamma(engineContext(), 1.0));
        break;
    default:
        return {nullptr, "transfer characteristics " + std::to_string(nclx.transfer) + " are not supported"};
    }
    const bool srgbPrimaries = nclx.primaries == 1 || nclx.primaries == 2 ||
                               (nclx.xy.whiteY > 0 && sameChromaticities(nclx.xy, kSrgbChromaticities));
    if (srgbTransfer && srgbPrimaries) return {};
    const Chromaticities xy = nclx.primaries == 2 || nclx.xy.whiteY <= 0 ? kSrgbChromaticities : nclx.xy;
    return prepareBuilt(xy, curve.get(), source, srgb);
}

Prepared preparePngGamma(const ColourDescription& d, ColourSource source, cmsHPROFILE srgb) {
    if (source != ColourSource::Rgb && source != ColourSource::Grey) return {};
    const Chromaticities xy = d.chromaticities ? *d.chromaticities : kSrgbChromaticities;
    const double exponent = d.fileGamma > 0 ? 1 / d.fileGamma : 2.2;
    if (!(exponent >= 0.2 && exponent <= 10)) return {nullptr, "the gamma is not possible"};
    // 1/2.2 with sRGB's primaries is how many programs label an sRGB picture.
    if (near(exponent, 2.2, 0.02) && sameChromaticities(xy, kSrgbChromaticities)) return {};
    CurvePtr curve(cmsBuildGamma(engineContext(), exponent));
    return prepareBuilt(xy, curve.get(), source, srgb);
}

// Prepared conversions, one per distinct description and source, looked up by a hash of the
// description's bytes (the profile itself, or the built one's parameters) and their length,
// so that a library of large profiles does not keep their bytes.
struct CacheKey {
    ColourSource source;
    char kind;
    std::size_t size;
    std::size_t hash;
    bool operator==(const CacheKey&) const = default;
};

struct CacheEntry {
    CacheKey key;
    Prepared prepared;
};

struct TransformCache {
    static constexpr std::size_t kEntries = 32;
    std::mutex mutex;
    std::deque<CacheEntry> entries; // most recently made last
};

TransformCache& cache() {
    static TransformCache c;
    return c;
}

void appendNumber(std::vector<std::uint8_t>& key, double v) {
    std::uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    key.insert(key.end(), b, b + sizeof v);
}

void appendChromaticities(std::vector<std::uint8_t>& key, const Chromaticities& c) {
    for (double v : {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY})
        appendNumber(key, v);
}

} // namespace

ColourConversion::ColourConversion(std::shared_ptr<const Transform> transform)
    : m_transform(std::move(transform)) {}

std::shared_ptr<const ColourConversion>
ColourConversion::prepare(const ColourDescription& d, ColourSource source, const std::string& file) {
    std::string problem = d.problem;
    std::shared_ptr<const Transform> transform;
    if (problem.empty() && d.tagged() && (d.icc.size() || !d.srgb)) {
        // The description as bytes: the profile itself, or the built one's parameters.
        std::vector<std::uint8_t> params;
        char kind = 'i';
        if (d.icc.empty() && d.nclx) {
            kind = 'n';
            appendNumber(params, d.nclx->primaries);
            appendNumber(params, d.nclx->transfer);
            appendChromaticities(params, d.nclx->xy);
        } else if (d.icc.empty()) {
            kind = 'g';
            appendNumber(params, d.fileGamma);
            if (d.chromaticities) appendChromaticities(params, *d.chromaticities);
        }
        const std::vector<std::uint8_t>& bytes = kind == 'i' ? d.icc : params;
        const CacheKey key{source, kind, bytes.size(),
                           std::hash<std::string_view>()(
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))};

        TransformCache& c = cache();
        const auto lookUp = [&]() -> const Prepared* {
            auto found = std::find_if(c.entries.begin(), c.entries.end(),
                                      [&](const CacheEntry& e) { return e.key == key; });
            return found == c.entries.end() ? nullptr : &found->prepared;
        };
        Prepared prepared;
        bool known = false;
        {
            std::lock_guard lock(c.mutex);
            if (const Prepared* p = lookUp()) {
                prepared = *p;
                known = true;
            }
        }
        if (!known) {
            // Made outside the lock, so that a photo whose conversion is known is not held up
            // while another's is made. Two threads making the same one keep the first made.
            ProfilePtr srgb = workingSpace();
            Prepared made = !srgb         ? Prepared{nullptr, "the working space could not be made"}
                            : kind == 'i' ? prepareIcc(d.icc, source, srgb.get())
                            : kind == 'n' ? prepareNclx(*d.nclx, source, srgb.get())
                                          : preparePngGamma(d, source, srgb.get());
            std::lock_guard lock(c.mutex);
            if (const Prepared* p = lookUp()) {
                prepared = *p;
            } else {
                if (c.entries.size() >= TransformCache::kEntries) c.entries.pop_front();
                c.entries.push_back({key, made});
                prepared = std::move(made);
            }
        }
        transform = std::move(prepared.transform);
        problem = std::move(prepared.problem);
    }
    if (!problem.empty()) {
        foundation::log::warning("Colour profile ignored in " +
                                 (file.empty() ? std::string("image data") : foundation::log::quoted(file)) +
                                 ": " + problem + "; shown as sRGB");
        return nullptr;
    }
    if (!transform) return nullptr;
    return std::make_shared<ColourConversion>(std::move(transform));
}

void ColourConversion::convertRows(std::uint8_t* pixels, int width, int height, std::size_t stride) const {
    if (!m_transform || m_transform->cmyk || width <= 0 || height <= 0) return;
    const Transform& transform = *m_transform;
    ImageUtils::parallelRows(
        height,
        [&](int y0, int y1) { transform.convert(pixels + std::size_t(y0) * stride, width, y1 - y0, stride); },
        // Bands of at least 128 K pixels: a thumbnail is not worth waking other threads for.
        std::max(16, (1 << 17) / width));
}

void ColourConversion::convertRowsHere(std::uint8_t* pixels, int width, int height,
                                       std::size_t stride) const {
    if (!m_transform || m_transform->cmyk || width <= 0 || height <= 0) return;
    m_transform->convert(pixels, width, height, stride);
}

void ColourConversion::limitLoops(int pixels) {
#if defined(__x86_64__)
    g_widestLoop = pixels;
#else
    (void)pixels;
#endif
}

ColourConversion::Method ColourConversion::method() const {
    if (m_transform->matrixShaper) return Method::MatrixShaper;
    if (m_transform->grey) return Method::GreyTable;
    return Method::Engine;
}

// The bands not yet taken: the pool's tasks and the caller take them alike, so a decode that
// itself runs on the pool never waits for a band that no free thread would run.
struct ColourBands::State {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<std::pair<int, int>> todo;
    int running = 0;
    std::shared_ptr<const ColourConversion> conversion;
    std::uint8_t* pixels = nullptr;
    int width = 0;
    std::size_t stride = 0;

    // Converts one band not yet taken; false when there is none.
    bool runOne() {
        std::pair<int, int> band;
        {
            std::lock_guard lock(mutex);
            if (todo.empty()) return false;
            band = todo.front();
            todo.pop_front();
            ++running;
        }
        conversion->convertRowsHere(pixels + std::size_t(band.first) * stride, width,
                                    band.second - band.first, stride);
        std::lock_guard lock(mutex);
        if (--running == 0 && todo.empty()) done.notify_all();
        return true;
    }

    void drain() {
        while (runOne()) {
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return running == 0 && todo.empty(); });
    }
};

ColourBands::ColourBands(std::shared_ptr<const ColourConversion> conversion, std::uint8_t* pixels, int width,
                         std::size_t stride)
    : m_conversion(std::move(conversion)), m_pixels(pixels), m_width(width), m_stride(stride),
      // Bands of about 256 K pixels: large enough to be worth a task, small enough that the
      // last one, converted after the decode ends, is short.
      m_bandRows(std::max(16, (1 << 18) / std::max(1, width))), m_state(std::make_shared<State>()) {
    m_state->conversion = m_conversion;
    m_state->pixels = pixels;
    m_state->width = width;
    m_state->stride = stride;
}

ColourBands::~ColourBands() {
    m_state->drain();
}

void ColourBands::queue(int y0, int y1) {
    if (!m_conversion || y1 <= y0) return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->todo.emplace_back(y0, y1);
    }
    foundation::dispatch::global().async([state = m_state] { state->runOne(); });
}

void ColourBands::rowsReady(int rows) {
    while (rows - m_queued >= m_bandRows) {
        queue(m_queued, m_queued + m_bandRows);
        m_queued += m_bandRows;
    }
}

void ColourBands::finish(int rows) {
    // The last piece is converted here rather than queued: the caller would only wait for it.
    if (m_conversion && rows > m_queued)
        m_conversion->convertRowsHere(m_pixels + std::size_t(m_queued) * m_stride, m_width, rows - m_queued,
                                      m_stride);
    m_queued = std::max(m_queued, rows);
    m_state->drain();
}

void ColourConversion::convertCmykRow(const std::uint8_t* cmyk, std::uint8_t* bgra, int width) const {
    if (!m_transform || !m_transform->cmyk || width <= 0) return;
    for (int x = 0; x < width; ++x)
        bgra[x * 4 + 3] = 255;
    cmsDoTransform(m_transform->handle, cmyk, bgra, static_cast<cmsUInt32Number>(width));
}

const std::vector<std::uint8_t>& ColourConversion::srgbProfile() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out;
        ProfilePtr srgb(cmsCreate_sRGBProfileTHR(engineContext()));
        cmsUInt32Number size = 0;
        if (srgb && cmsSaveProfileToMem(srgb.get(), nullptr, &size) && size > 0) {
            out.resize(size);
            if (!cmsSaveProfileToMem(srgb.get(), out.data(), &size)) out.clear();
        }
        // The header carries the second the profile was made in: a fixed date keeps a picture's
        // file the same bytes whichever process wrote it (a re-save compares files, the album
        // its copies). The profile's optional ID hashed that date, so it is cleared (all zero:
        // not computed).
        if (out.size() >= 128) {
            static constexpr std::uint8_t kCreated[12] = {0x07, 0xEA, 0, 1, 0, 1,
                                                          0,    0,    0, 0, 0, 0}; // 2026-01-01
            std::copy(std::begin(kCreated), std::end(kCreated), out.begin() + 24);
            std::fill(out.begin() + 84, out.begin() + 100, std::uint8_t(0));
        }
        return out;
    }();
    return bytes;
}

std::size_t ColourConversion::cachedTransforms() {
    TransformCache& c = cache();
    std::lock_guard lock(c.mutex);
    return static_cast<std::size_t>(
        std::count_if(c.entries.begin(), c.entries.end(),
                      [](const CacheEntry& e) { return e.prepared.transform != nullptr; }));
}

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The profile of an "iCCP" chunk: a name, a compression method, the deflated profile.
void readIccChunk(const std::vector<std::uint8_t>& body, ColourDescription& d) {
    const auto end = std::find(body.begin(), body.end(), std::uint8_t(0));
    if (end == body.end() || end - body.begin() > 79 || std::next(end) == body.end() ||
        *std::next(end) != 0) {
        d.problem = "the embedded profile's chunk is malformed";
        return;
    }
    const std::size_t start = static_cast<std::size_t>(end - body.begin()) + 2;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        d.problem = "the embedded profile could not be inflated";
        return;
    }
    z.next_in = const_cast<Bytef*>(body.data() + start);
    z.avail_in = static_cast<uInt>(body.size() - start);
    std::vector<std::uint8_t> out;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= ColourDescription::kMaxProfileBytes) {
            d.problem = "the profile is larger than 4 MB";
            break;
        }
        const std::size_t old = out.size();
        out.resize(std::min(ColourDescription::kMaxProfileBytes + 1, std::max<std::size_t>(old * 2, 4096)));
        z.next_out = out.data() + old;
        z.avail_out = static_cast<uInt>(out.size() - old);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (!d.problem.empty()) return;
    if (status != Z_STREAM_END) {
        d.problem = "the embedded profile is truncated";
        return;
    }
    if (out.size() > ColourDescription::kMaxProfileBytes) {
        d.problem = "the profile is larger than 4 MB";
        return;
    }
    d.icc = std::move(out);
}

} // namespace

ColourDescription ColourConversion::readPngChunks(
    const std::function<std::size_t(std::uint64_t, std::uint8_t*, std::size_t)>& read) {
    ColourDescription d;
    std::uint64_t at = 8;
    std::uint8_t head[8];
    bool sawIcc = false;
    // Colour chunks come before the image data; the walk stops there.
    for (int chunks = 0; chunks < 4096; ++chunks) {
        if (read(at, head, 8) != 8) break;
        const std::uint32_t length = be32(head);
        if (length > 0x7FFFFFFFu) break;
        const std::uint8_t* type = head + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        const bool icc = std::memcmp(type, "iCCP", 4) == 0;
        const bool srgb = std::memcmp(type, "sRGB", 4) == 0, gama = std::memcmp(type, "gAMA", 4) == 0;
        const bool chrm = std::memcmp(type, "cHRM", 4) == 0;
        // The plain colour chunks have one size each: one of another size is not read (its
        // declared length, up to 2 GB, is never allocated).
        const bool sized = (srgb && length == 1) || (gama && length == 4) || (chrm && length == 32);
        if ((icc && !sawIcc) || sized) {
            if (icc && length > ColourDescription::kMaxProfileBytes + 1024) {
                d.problem = "the profile is larger than 4 MB";
                sawIcc = true;
            } else {
                std::vector<std::uint8_t> chunk(std::size_t(length) + 8); // type, body, CRC
                if (read(at + 4, chunk.data(), chunk.size()) != chunk.size()) {
                    if (icc) d.problem = "the embedded profile is truncated";
                    break;
                }
                const std::uint32_t crc = be32(chunk.data() + 4 + length);
                // A damaged ancillary chunk is dropped, as PNG readers do.
                if (crc32(0, chunk.data(), static_cast<uInt>(length + 4)) == crc) {
                    std::vector<std::uint8_t> body(chunk.begin() + 4, chunk.begin() + 4 + length);
                    if (icc) {
                        sawIcc = true;
                        readIccChunk(body, d);
                    } else if (srgb && length == 1) {
                        d.srgb = true;
                    } else if (gama && length == 4 && be32(body.data()) > 0) {
                        d.fileGamma = be32(body.data()) / 100000.0;
                    } else if (chrm && length == 32) {
                        double v[8];
                        for (int i = 0; i < 8; ++i)
                            v[i] = be32(body.data() + 4 * i) / 100000.0;
                        d.chromaticities = Chromaticities{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
                    }
                } else if (icc) {
                    sawIcc = true;
                    d.problem = "the embedded profile is damaged";
                }
            }
        }
        at += std::uint64_t(length) + 12;
    }
    // A profile outranks the sRGB chunk, which outranks gamma and chromaticities.
    if (!d.icc.empty() || d.srgb) {
        d.fileGamma = 0;
        d.chromaticities.reset();
    }
    if (!d.icc.empty()) d.srgb = false;
    return d;
}

ColourDescription ColourConversion::readPngChunks(const std::uint8_t* data, std::size_t size) {
    return readPngChunks([data, size](std::uint64_t at, std::uint8_t* out, std::size_t n) -> std::size_t {
        if (at >= size) return 0;
        const std::size_t got = std::min<std::size_t>(n, size - static_cast<std::size_t>(at));
        std::memcpy(out, data + at, got);
        return got;
    });
}

} // namespace platform::graphics
